# The Windows program: the WebView2 window over the same layers. It cannot run under
# Wine, which has no WebView2 runtime; the tests run the layers below it there.
enable_language(RC)
add_executable(tallyforge WIN32
  src/main.cpp
  src/command_line.cpp
  src/shell/webview2/webview2_shell.cpp
  src/shell/webview2/runtime.cpp
  src/shell/webview2/ui_queue.cpp
  src/shell/webview2/win32_window_control.cpp)
target_link_libraries(tallyforge PRIVATE tallyforge_startup tallyforge_backup tallyforge_shell tallyforge_update
  ole32 shlwapi user32 shell32 advapi32 uuid)
# The warnings are the C++ compiler's; windres, which compiles the resource, knows none.
target_compile_options(tallyforge PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${WARNINGS}>")

include(${CMAKE_CURRENT_LIST_DIR}/windows_packaging.cmake)

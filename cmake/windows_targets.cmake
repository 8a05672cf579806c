# The Windows program: the WebView2 window over the same layers. It cannot run under
# Wine, which has no WebView2 runtime; the tests run the layers below it there.
file(GLOB WEBVIEW2_SHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/webview2/*.cpp)
add_executable(tallyforge WIN32 src/main.cpp ${WEBVIEW2_SHELL_SOURCES})
target_link_libraries(tallyforge PRIVATE tallyforge_backup tallyforge_shell tallyforge_update
  ole32 oleaut32 shlwapi user32 shell32 advapi32 uuid)
target_compile_options(tallyforge PRIVATE ${WARNINGS})

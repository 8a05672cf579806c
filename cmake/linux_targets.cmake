# The Linux programs: the GTK window, the release signer, the development server (with the
# tests), and the layers built again with sanitizers for the tests.
set(ASAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
set(TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
add_layers(_asan ${ASAN_FLAGS})
add_layers(_tsan ${TSAN_FLAGS})

pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk4 webkitgtk-6.0)
add_executable(tallyforge src/main.cpp src/command_line.cpp src/shell/gtk/gtk_shell.cpp
  src/shell/gtk/downloads.cpp src/shell/gtk/page_printing.cpp)
target_link_libraries(tallyforge PRIVATE tallyforge_startup tallyforge_backup tallyforge_shell tallyforge_update
  PkgConfig::WEBKIT)
target_compile_options(tallyforge PRIVATE ${WARNINGS})

if(TALLYFORGE_TESTS)
  add_executable(tallyforge-devserver
    tools/devserver/main.cpp tools/devserver/http_server.cpp tools/devserver/routes.cpp)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  target_link_libraries(tallyforge-devserver PRIVATE tallyforge_startup tallyforge_shell PkgConfig::HTTPLIB)
  target_compile_options(tallyforge-devserver PRIVATE ${WARNINGS})
endif()

# Signs a shop's releases; the publisher's tool, not part of the program.
add_library(release_signing STATIC tools/sign/release_signing.cpp)
target_include_directories(release_signing PUBLIC tools/sign)
target_link_libraries(release_signing PUBLIC OpenSSL::Crypto)
target_compile_options(release_signing PRIVATE ${WARNINGS})
add_executable(tallyforge-sign tools/sign/main.cpp)
target_link_libraries(tallyforge-sign PRIVATE release_signing tallyforge_platform)
target_compile_options(tallyforge-sign PRIVATE ${WARNINGS})

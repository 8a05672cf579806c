# The suites of the layers below the window, built for Windows and run under Wine by
# scripts/wine-run.sh. GoogleTest comes from Debian's sources, built with the same
# cross-compiler.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

add_executable(tallyforge_core_tests
  support/temp_dir.cpp
  support/escpos_reader.cpp
  store_test.cpp
  settings_test.cpp
  instance_lock_test.cpp
  records_json_test.cpp
  bridge_test.cpp
  catalog_test.cpp
  sales_test.cpp
  import_test.cpp
  clients_test.cpp
  statistics_test.cpp
  seed_test.cpp
  update_replace_test.cpp
  backup_rotation_test.cpp
  backup_snapshot_test.cpp
  printer_settings_test.cpp
  printing_test.cpp
  wide_text_test.cpp)
target_include_directories(tallyforge_core_tests PRIVATE .)
target_link_libraries(tallyforge_core_tests
  PRIVATE tallyforge_startup tallyforge_backup tallyforge_bridge tallyforge_update gtest_main)
target_compile_options(tallyforge_core_tests PRIVATE ${WARNINGS})

# Fails when a C++ file of ours differs from what clang-format makes of it; run by ctest
# as `format`. Fix with: clang-format -i on the files it names.
#   cmake -DSOURCE_DIR=<repository> -P check_format.cmake
set(files "")
foreach(dir src tests bench tools)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${dir}/*.cpp ${SOURCE_DIR}/${dir}/*.hpp ${SOURCE_DIR}/${dir}/*.c
       ${SOURCE_DIR}/${dir}/*.h)
  list(APPEND files ${found})
endforeach()
find_program(CLANG_FORMAT clang-format REQUIRED)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "clang-format: the files above are not formatted")
endif()

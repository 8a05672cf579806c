# Libraries of the Windows build (MinGW-w64): the system's own DLLs, header-only
# libraries shared with the Linux build, Debian's libgcrypt for MinGW, and SQLCipher
# with a crypto provider on Windows' CNG, as there is no OpenSSL for MinGW here.
find_package(Threads REQUIRED)

# nlohmann-json is header-only: its folder alone, not the rest of /usr/include, which
# holds the Linux system's headers.
set(THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third_party_include)
file(MAKE_DIRECTORY ${THIRD_PARTY_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${THIRD_PARTY_INCLUDE}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${THIRD_PARTY_INCLUDE})

include(${CMAKE_CURRENT_LIST_DIR}/sqlcipher_sources.cmake)
set(SQLCIPHER_CNG_SOURCE ${CMAKE_BINARY_DIR}/generated/sqlite3_cng.c)
add_custom_command(
  OUTPUT ${SQLCIPHER_CNG_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${SQLCIPHER_DIR}/sqlite3.c -DOUTPUT=${SQLCIPHER_CNG_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/cmake/sqlcipher_cng_source.cmake
  DEPENDS ${SQLCIPHER_DIR}/sqlite3.c ${CMAKE_SOURCE_DIR}/cmake/sqlcipher_cng_source.cmake
  COMMENT "Choosing the CNG crypto provider in SQLCipher")
add_library(sqlcipher STATIC ${SQLCIPHER_CNG_SOURCE} src/store/cng/sqlcipher_cng.c)
target_include_directories(sqlcipher SYSTEM PUBLIC ${SQLCIPHER_DIR})
target_compile_definitions(sqlcipher
  PUBLIC ${SQLCIPHER_PUBLIC_DEFINITIONS} SQLCIPHER_CRYPTO_CNG
  PRIVATE ${SQLCIPHER_PRIVATE_DEFINITIONS})
target_compile_options(sqlcipher PRIVATE -w)
target_link_libraries(sqlcipher PUBLIC bcrypt Threads::Threads)

set(PLATFORM_SOURCES
  src/platform/folders_win32.cpp
  src/platform/clock_win32.cpp
  src/platform/memory_win32.cpp
  src/platform/files_win32.cpp
  src/platform/running_window_win32.cpp
  src/platform/key_derivation_win32.cpp
  src/platform/instance_lock_win32.cpp
  src/platform/environment_win32.cpp
  src/platform/process_guard_win32.cpp
  src/platform/installation_win32.cpp
  src/platform/random_win32.cpp
  src/platform/wide_text_win32.cpp)
set(PLATFORM_LIBRARIES bcrypt)
set(PRINTING_SOURCES src/printing/device_output_win32.cpp src/printing/print_queue_win32.cpp)
set(PRINTING_LIBRARIES winspool)
set(UPDATE_SOURCES
  src/update/https_client_winhttp.cpp
  src/update/certificate_check_win32.cpp
  src/update/signature_gcrypt.cpp)
set(UPDATE_LIBRARIES winhttp crypt32 gcrypt gpg-error ws2_32)

# One executable with nothing beside it but what Windows itself has.
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

# Libraries of the Linux build: Debian's packages, and SQLCipher compiled against OpenSSL.
find_package(PkgConfig REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)
find_package(Cups REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/sqlcipher_sources.cmake)
add_library(sqlcipher STATIC ${SQLCIPHER_DIR}/sqlite3.c)
target_include_directories(sqlcipher SYSTEM PUBLIC ${SQLCIPHER_DIR})
target_compile_definitions(sqlcipher
  PUBLIC ${SQLCIPHER_PUBLIC_DEFINITIONS} SQLCIPHER_CRYPTO_OPENSSL
  # HAVE_USLEEP lets a busy connection retry every few milliseconds; without it the
  # busy handler sleeps a whole second between tries and gives up after five.
  PRIVATE ${SQLCIPHER_PRIVATE_DEFINITIONS} HAVE_USLEEP=1 HAVE_LOCALTIME_R=1 HAVE_GMTIME_R=1
          HAVE_FDATASYNC=1)
target_compile_options(sqlcipher PRIVATE -w)
target_link_libraries(sqlcipher PUBLIC OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS})
set_target_properties(sqlcipher PROPERTIES POSITION_INDEPENDENT_CODE ON)

set(PLATFORM_SOURCES
  src/platform/folders_posix.cpp
  src/platform/clock_posix.cpp
  src/platform/memory_glibc.cpp
  src/platform/files_posix.cpp
  src/platform/running_window_posix.cpp
  src/platform/key_derivation_openssl.cpp
  src/platform/instance_lock_posix.cpp
  src/platform/environment_posix.cpp
  src/platform/process_guard_linux.cpp
  src/platform/installation_posix.cpp
  src/platform/random_openssl.cpp)
set(PLATFORM_LIBRARIES OpenSSL::Crypto)
set(PRINTING_SOURCES src/printing/device_output_posix.cpp src/printing/print_queue_cups.cpp)
set(PRINTING_LIBRARIES Cups::Cups)
set(UPDATE_SOURCES src/update/https_client.cpp src/update/signature.cpp)
set(UPDATE_LIBRARIES OpenSSL::SSL OpenSSL::Crypto CURL::libcurl)

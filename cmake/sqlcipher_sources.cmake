# SQLCipher 4 from the pinned amalgamation (deps/package-lock.json), never the system's,
# with the compile definitions that both platforms share.
set(SQLCIPHER_DIR ${CMAKE_SOURCE_DIR}/deps/node_modules/@commapp/sqlcipher-amalgamation/src)
if(NOT EXISTS ${SQLCIPHER_DIR}/sqlite3.c)
  message(FATAL_ERROR "SQLCipher sources missing: run scripts/setup.sh")
endif()
set(SQLCIPHER_PUBLIC_DEFINITIONS SQLITE_HAS_CODEC SQLITE_TEMP_STORE=2 SQLITE_THREADSAFE=1)
set(SQLCIPHER_PRIVATE_DEFINITIONS SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0)

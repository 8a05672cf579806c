# Writes a copy of the SQLCipher 4.5 amalgamation that knows one more crypto provider:
# with SQLCIPHER_CRYPTO_CNG defined it no longer falls back to OpenSSL, and
# sqlcipher_activate() registers the provider that sqlcipher_cng_setup() fills
# (src/store/cng/sqlcipher_cng.c, built on Windows' bcrypt.dll).
#   INPUT   the amalgamation's sqlite3.c (left as it is)
#   OUTPUT  the patched copy to write
# Each change replaces a short snippet that must occur exactly once, so that another
# amalgamation fails here rather than building without the provider. Nothing else changes.
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "sqlcipher_cng_source: run with -DINPUT=<sqlite3.c> -DOUTPUT=<file>")
endif()
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "sqlcipher_cng_source: ${INPUT} does not exist")
endif()
file(READ "${INPUT}" source)

# Replaces `old` by `new` in `source`, failing unless `old` occurs exactly once.
function(replace_once what old new)
  string(FIND "${source}" "${old}" first)
  string(FIND "${source}" "${old}" last REVERSE)
  if(first EQUAL -1)
    message(FATAL_ERROR "sqlcipher_cng_source: ${INPUT} lacks the ${what} snippet:\n${old}")
  endif()
  if(NOT first EQUAL last)
    message(FATAL_ERROR
      "sqlcipher_cng_source: ${INPUT} holds the ${what} snippet more than once:\n${old}")
  endif()
  string(REPLACE "${old}" "${new}" replaced "${source}")
  set(source "${replaced}" PARENT_SCOPE)
endfunction()

# (a) crypto.h: no default to OpenSSL when CNG is chosen.
replace_once("default provider"
"   && !defined (SQLCIPHER_CRYPTO_OPENSSL)
#define SQLCIPHER_CRYPTO_OPENSSL
"
"   && !defined (SQLCIPHER_CRYPTO_OPENSSL) \\
   && !defined (SQLCIPHER_CRYPTO_CNG)
#define SQLCIPHER_CRYPTO_OPENSSL
")

# (b) sqlcipher_activate(): the CNG provider's setup.
replace_once("provider setup"
"    sqlcipher_openssl_setup(p);
#else
#error \"NO DEFAULT SQLCIPHER CRYPTO PROVIDER DEFINED\"
"
"    sqlcipher_openssl_setup(p);
#elif defined (SQLCIPHER_CRYPTO_CNG)
    extern int sqlcipher_cng_setup(sqlcipher_provider *p);
    sqlcipher_cng_setup(p);
#else
#error \"NO DEFAULT SQLCIPHER CRYPTO PROVIDER DEFINED\"
")

file(WRITE "${OUTPUT}" "${source}")

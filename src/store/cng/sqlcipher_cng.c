/* SQLCipher crypto provider on Windows' own CNG (bcrypt.dll), for the Windows build where
   no OpenSSL is at hand. It gives the same results as SQLCipher's OpenSSL provider, so a
   store written on one system opens on the other: AES-256-CBC without padding, HMAC and
   PBKDF2 over SHA-1, SHA-256 and SHA-512, and the system's random generator.

   Threads: the algorithm handles are opened once, on first use, and kept for the life of
   the process; CNG lets threads share algorithm handles. Every call makes its own hash or
   key object and destroys it before returning, so no call shares state with another. */
#ifndef _WIN32
#error "sqlcipher_cng.c is for Windows only"
#endif

#include <windows.h>
/* bcrypt.h needs the types of windows.h */
#include <bcrypt.h>
#include <string.h>

#include "sqlcipher_provider.h"

/* SQLite's result codes, as the provider returns them (sqlite3.h: SQLITE_OK, SQLITE_ERROR). */
#define CNG_OK 0
#define CNG_ERROR 1

#define CNG_KEY_SZ 32
#define CNG_IV_SZ 16
#define CNG_BLOCK_SZ 16
#define CNG_HMAC_COUNT 3 /* SQLCIPHER_HMAC_SHA1, _SHA256 and _SHA512, in that order */

static INIT_ONCE handles_once = INIT_ONCE_STATIC_INIT;
static BCRYPT_ALG_HANDLE hmac_handles[CNG_HMAC_COUNT]; /* indexed by SQLCIPHER_HMAC_* */
static BCRYPT_ALG_HANDLE aes_cbc_handle;

static BOOL CALLBACK open_handles(PINIT_ONCE once, PVOID parameter, PVOID* context) {
  static const LPCWSTR hash_names[CNG_HMAC_COUNT] = {BCRYPT_SHA1_ALGORITHM, BCRYPT_SHA256_ALGORITHM,
                                                     BCRYPT_SHA512_ALGORITHM};
  BCRYPT_ALG_HANDLE hmac[CNG_HMAC_COUNT] = {NULL, NULL, NULL};
  BCRYPT_ALG_HANDLE aes = NULL;
  int i;
  (void)once;
  (void)parameter;
  (void)context;
  for (i = 0; i < CNG_HMAC_COUNT; i++) {
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&hmac[i], hash_names[i], NULL,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
      hmac[i] = NULL;
      goto failed;
    }
  }
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&aes, BCRYPT_AES_ALGORITHM, NULL, 0))) {
    aes = NULL;
    goto failed;
  }
  if (!BCRYPT_SUCCESS(BCryptSetProperty(aes, BCRYPT_CHAINING_MODE, (PUCHAR)BCRYPT_CHAIN_MODE_CBC,
                                        (ULONG)sizeof(BCRYPT_CHAIN_MODE_CBC), 0))) {
    goto failed;
  }
  memcpy(hmac_handles, hmac, sizeof(hmac));
  aes_cbc_handle = aes;
  return TRUE;

failed:
  /* Returning FALSE marks the attempt failed (INIT_ONCE_INIT_FAILED); a later call tries
     again. */
  for (i = 0; i < CNG_HMAC_COUNT; i++) {
    if (hmac[i] != NULL) BCryptCloseAlgorithmProvider(hmac[i], 0);
  }
  if (aes != NULL) BCryptCloseAlgorithmProvider(aes, 0);
  return FALSE;
}

static int have_handles(void) {
  return InitOnceExecuteOnce(&handles_once, open_handles, NULL, NULL) ? 1 : 0;
}

static BCRYPT_ALG_HANDLE hmac_handle(int algorithm) {
  if (algorithm < 0 || algorithm >= CNG_HMAC_COUNT || !have_handles()) return NULL;
  return hmac_handles[algorithm];
}

static int cng_activate(void* ctx) {
  (void)ctx;
  return have_handles() ? CNG_OK : CNG_ERROR;
}

static int cng_deactivate(void* ctx) {
  (void)ctx;
  return CNG_OK;
}

static const char* cng_get_provider_name(void* ctx) {
  (void)ctx;
  return "cng";
}

static const char* cng_get_provider_version(void* ctx) {
  (void)ctx;
  return "Windows CNG (bcrypt.dll)";
}

/* The system generator seeds itself; there is nothing to add to it. */
static int cng_add_random(void* ctx, void* buffer, int length) {
  (void)ctx;
  (void)buffer;
  (void)length;
  return CNG_OK;
}

static int cng_random(void* ctx, void* buffer, int length) {
  (void)ctx;
  if (length < 0 || (buffer == NULL && length > 0)) return CNG_ERROR;
  if (length == 0) return CNG_OK;
  return BCRYPT_SUCCESS(
             BCryptGenRandom(NULL, (PUCHAR)buffer, (ULONG)length, BCRYPT_USE_SYSTEM_PREFERRED_RNG))
             ? CNG_OK
             : CNG_ERROR;
}

static int cng_get_hmac_sz(void* ctx, int algorithm) {
  (void)ctx;
  switch (algorithm) {
    case SQLCIPHER_HMAC_SHA1:
      return 20;
    case SQLCIPHER_HMAC_SHA256:
      return 32;
    case SQLCIPHER_HMAC_SHA512:
      return 64;
    default:
      return 0;
  }
}

/* HMAC of in followed by in2 (when not NULL), keyed with hmac_key, into out. */
static int cng_hmac(void* ctx, int algorithm, unsigned char* hmac_key, int key_sz,
                    unsigned char* in, int in_sz, unsigned char* in2, int in2_sz,
                    unsigned char* out) {
  BCRYPT_ALG_HANDLE algorithm_handle = hmac_handle(algorithm);
  BCRYPT_HASH_HANDLE hash = NULL;
  const int out_sz = cng_get_hmac_sz(ctx, algorithm);
  int rc = CNG_ERROR;
  if (algorithm_handle == NULL || hmac_key == NULL || key_sz <= 0 || in == NULL || in_sz < 0 ||
      (in2 != NULL && in2_sz < 0) || out == NULL) {
    return CNG_ERROR;
  }
  /* With no object buffer given, CNG allocates the hash object itself. */
  if (!BCRYPT_SUCCESS(
          BCryptCreateHash(algorithm_handle, &hash, NULL, 0, hmac_key, (ULONG)key_sz, 0))) {
    return CNG_ERROR;
  }
  if (!BCRYPT_SUCCESS(BCryptHashData(hash, in, (ULONG)in_sz, 0))) goto done;
  if (in2 != NULL && !BCRYPT_SUCCESS(BCryptHashData(hash, in2, (ULONG)in2_sz, 0))) goto done;
  if (!BCRYPT_SUCCESS(BCryptFinishHash(hash, out, (ULONG)out_sz, 0))) goto done;
  rc = CNG_OK;
done:
  BCryptDestroyHash(hash);
  return rc;
}

/* PBKDF2 with HMAC over the given hash (SQLCIPHER_PBKDF2_HMAC_* match SQLCIPHER_HMAC_*). */
static int cng_kdf(void* ctx, int algorithm, const unsigned char* pass, int pass_sz,
                   unsigned char* salt, int salt_sz, int workfactor, int key_sz,
                   unsigned char* key) {
  BCRYPT_ALG_HANDLE algorithm_handle = hmac_handle(algorithm);
  (void)ctx;
  if (algorithm_handle == NULL || (pass == NULL && pass_sz != 0) || pass_sz < 0 ||
      (salt == NULL && salt_sz != 0) || salt_sz < 0 || workfactor <= 0 || key_sz <= 0 ||
      key == NULL) {
    return CNG_ERROR;
  }
  return BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(algorithm_handle, (PUCHAR)pass, (ULONG)pass_sz, salt,
                                              (ULONG)salt_sz, (ULONGLONG)workfactor, key,
                                              (ULONG)key_sz, 0))
             ? CNG_OK
             : CNG_ERROR;
}

/* AES-256-CBC over whole blocks, no padding; mode is CIPHER_ENCRYPT or CIPHER_DECRYPT. */
static int cng_cipher(void* ctx, int mode, unsigned char* key, int key_sz, unsigned char* iv,
                      unsigned char* in, int in_sz, unsigned char* out) {
  BCRYPT_KEY_HANDLE key_handle = NULL;
  UCHAR chain[CNG_IV_SZ]; /* CNG overwrites the IV it is given with the last block */
  ULONG done_sz = 0;
  NTSTATUS status;
  (void)ctx;
  if ((mode != CIPHER_ENCRYPT && mode != CIPHER_DECRYPT) || key == NULL || key_sz != CNG_KEY_SZ ||
      iv == NULL || in == NULL || out == NULL || in_sz < 0 || in_sz % CNG_BLOCK_SZ != 0 ||
      !have_handles()) {
    return CNG_ERROR;
  }
  /* With no object buffer given, CNG allocates the key object itself. */
  if (!BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(aes_cbc_handle, &key_handle, NULL, 0, key,
                                                 (ULONG)key_sz, 0))) {
    return CNG_ERROR;
  }
  memcpy(chain, iv, sizeof(chain));
  if (mode == CIPHER_ENCRYPT) {
    status = BCryptEncrypt(key_handle, in, (ULONG)in_sz, NULL, chain, (ULONG)sizeof(chain), out,
                           (ULONG)in_sz, &done_sz, 0);
  } else {
    status = BCryptDecrypt(key_handle, in, (ULONG)in_sz, NULL, chain, (ULONG)sizeof(chain), out,
                           (ULONG)in_sz, &done_sz, 0);
  }
  SecureZeroMemory(chain, sizeof(chain));
  BCryptDestroyKey(key_handle);
  return BCRYPT_SUCCESS(status) && done_sz == (ULONG)in_sz ? CNG_OK : CNG_ERROR;
}

static const char* cng_get_cipher(void* ctx) {
  (void)ctx;
  return "aes-256-cbc";
}

static int cng_get_key_sz(void* ctx) {
  (void)ctx;
  return CNG_KEY_SZ;
}

static int cng_get_iv_sz(void* ctx) {
  (void)ctx;
  return CNG_IV_SZ;
}

static int cng_get_block_sz(void* ctx) {
  (void)ctx;
  return CNG_BLOCK_SZ;
}

/* A codec context keeps no provider state of its own: *ctx stays as SQLCipher set it. */
static int cng_ctx_init(void** ctx) {
  (void)ctx;
  return cng_activate(NULL);
}

static int cng_ctx_free(void** ctx) {
  (void)ctx;
  return CNG_OK;
}

static int cng_fips_status(void* ctx) {
  (void)ctx;
  return 0;
}

int sqlcipher_cng_setup(sqlcipher_provider* p) {
  p->activate = cng_activate;
  p->deactivate = cng_deactivate;
  p->get_provider_name = cng_get_provider_name;
  p->add_random = cng_add_random;
  p->random = cng_random;
  p->hmac = cng_hmac;
  p->kdf = cng_kdf;
  p->cipher = cng_cipher;
  p->get_cipher = cng_get_cipher;
  p->get_key_sz = cng_get_key_sz;
  p->get_iv_sz = cng_get_iv_sz;
  p->get_block_sz = cng_get_block_sz;
  p->get_hmac_sz = cng_get_hmac_sz;
  p->ctx_init = cng_ctx_init;
  p->ctx_free = cng_ctx_free;
  p->fips_status = cng_fips_status;
  p->get_provider_version = cng_get_provider_version;
  return CNG_OK;
}

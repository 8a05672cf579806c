/* SQLCipher's crypto provider interface, declared here because the amalgamation keeps it
   inside sqlite3.c. This mirrors SQLCipher 4.5's provider interface (sqlcipher.h as found
   in the 4.5.5 amalgamation): the struct must match its typedef field for field, in the
   same order, and the constants must keep their values. */
#ifndef TALLYFORGE_SQLCIPHER_PROVIDER_H
#define TALLYFORGE_SQLCIPHER_PROVIDER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Algorithms named by the hmac and kdf calls (SQLCIPHER_HMAC_* and SQLCIPHER_PBKDF2_*). */
#define SQLCIPHER_HMAC_SHA1 0
#define SQLCIPHER_HMAC_SHA256 1
#define SQLCIPHER_HMAC_SHA512 2
#define SQLCIPHER_PBKDF2_HMAC_SHA1 0
#define SQLCIPHER_PBKDF2_HMAC_SHA256 1
#define SQLCIPHER_PBKDF2_HMAC_SHA512 2

/* The cipher call's mode (crypto.h). */
#define CIPHER_DECRYPT 0
#define CIPHER_ENCRYPT 1

/* Kept as the amalgamation spells it, for comparison. */
/* clang-format off */
typedef struct {
  int (*activate)(void *ctx);
  int (*deactivate)(void *ctx);
  const char* (*get_provider_name)(void *ctx);
  int (*add_random)(void *ctx, void *buffer, int length);
  int (*random)(void *ctx, void *buffer, int length);
  int (*hmac)(void *ctx, int algorithm, unsigned char *hmac_key, int key_sz, unsigned char *in, int in_sz, unsigned char *in2, int in2_sz, unsigned char *out);
  int (*kdf)(void *ctx, int algorithm, const unsigned char *pass, int pass_sz, unsigned char* salt, int salt_sz, int workfactor, int key_sz, unsigned char *key);
  int (*cipher)(void *ctx, int mode, unsigned char *key, int key_sz, unsigned char *iv, unsigned char *in, int in_sz, unsigned char *out);
  const char* (*get_cipher)(void *ctx);
  int (*get_key_sz)(void *ctx);
  int (*get_iv_sz)(void *ctx);
  int (*get_block_sz)(void *ctx);
  int (*get_hmac_sz)(void *ctx, int algorithm);
  int (*ctx_init)(void **ctx);
  int (*ctx_free)(void **ctx);
  int (*fips_status)(void *ctx);
  const char* (*get_provider_version)(void *ctx);
} sqlcipher_provider;
/* clang-format on */

/* Fills every field of p with the Windows CNG (bcrypt.dll) provider; the patched
   amalgamation (cmake/sqlcipher_cng_source.cmake) calls it when SQLCIPHER_CRYPTO_CNG is
   defined. Returns 0 (SQLITE_OK). */
int sqlcipher_cng_setup(sqlcipher_provider* p);

#ifdef __cplusplus
}
#endif

#endif

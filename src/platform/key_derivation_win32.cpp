#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include "platform/key_derivation.hpp"

namespace tallyforge::platform {

bool pbkdf2_sha512(std::string_view passphrase, const unsigned char* salt, std::size_t salt_size,
                   unsigned iterations, unsigned char* key, std::size_t key_size) {
  if (passphrase.size() > ULONG_MAX || salt_size > ULONG_MAX || key_size > ULONG_MAX) {
    return false;
  }
  BCRYPT_ALG_HANDLE hmac = nullptr;
  if (BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA512_ALGORITHM, nullptr,
                                  BCRYPT_ALG_HANDLE_HMAC_FLAG) < 0) {
    return false;
  }
  // The API takes the passphrase and salt through non-const pointers but only reads them.
  const bool derived =
      BCryptDeriveKeyPBKDF2(hmac, reinterpret_cast<PUCHAR>(const_cast<char*>(passphrase.data())),
                            static_cast<ULONG>(passphrase.size()), const_cast<PUCHAR>(salt),
                            static_cast<ULONG>(salt_size), iterations, key,
                            static_cast<ULONG>(key_size), 0) >= 0;
  BCryptCloseAlgorithmProvider(hmac, 0);
  return derived;
}

}  // namespace tallyforge::platform

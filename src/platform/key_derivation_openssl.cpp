/*
 * Derives the key with OpenSSL's PBKDF2 in a single call, and reports failure as false.
 */
#include <openssl/evp.h>

#include <climits>

#include "platform/key_derivation.hpp"

namespace tallyforge::platform {

bool pbkdf2_sha512(std::string_view passphrase, const unsigned char* salt, std::size_t salt_size,
                   unsigned iterations, unsigned char* key, std::size_t key_size) {
  // OpenSSL takes these as int: a larger value could turn negative in the cast, and a passphrase
  // length of -1 would mean strlen.
  if (passphrase.size() > INT_MAX || salt_size > INT_MAX || iterations > INT_MAX ||
      key_size > INT_MAX) {
    return false;
  }
  return PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt,
                           static_cast<int>(salt_size), static_cast<int>(iterations), EVP_sha512(),
                           static_cast<int>(key_size), key) == 1;
}

}  // namespace tallyforge::platform

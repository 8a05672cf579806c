#pragma once

#include <cstddef>
#include <string_view>

namespace tallyforge::platform {

// PBKDF2 with HMAC-SHA512: fills key[0, key_size) from the passphrase and the salt.
// False when the system's crypto library fails.
bool pbkdf2_sha512(std::string_view passphrase, const unsigned char* salt, std::size_t salt_size,
                   unsigned iterations, unsigned char* key, std::size_t key_size);

}  // namespace tallyforge::platform

#pragma once

#include <string_view>

namespace tallyforge {

// Whether signature_text, the base64 of a 64-byte Ed25519 signature, was made over data
// with the private key of public_key_text, the base64 of a 32-byte Ed25519 public key.
// Any malformed input gives false.
bool signature_verifies(std::string_view data, std::string_view signature_text,
                        std::string_view public_key_text);

}  // namespace tallyforge

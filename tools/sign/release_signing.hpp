#pragma once

#include <string>
#include <string_view>

namespace tallyforge::signing {

// A new Ed25519 private key, as PEM.
std::string generate_private_key();

// The base64 of the raw 32-byte public key of a PEM private key: the value of the
// update_public_key setting.
std::string public_key_base64(const std::string& private_key_pem);

// The base64 of the 64-byte signature over data: the content of the ".sig" file.
std::string sign_base64(const std::string& private_key_pem, std::string_view data);

}  // namespace tallyforge::signing

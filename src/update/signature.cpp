/*
 * Checks an Ed25519 signature with OpenSSL: both texts are decoded from base64, their sizes are
 * checked, and the raw key is wrapped for one verification over the whole data. Any failure on the
 * way gives false.
 */
#include "update/signature.hpp"

#include <openssl/evp.h>

#include <memory>

#include "text/base64.hpp"

namespace tallyforge {

bool signature_verifies(std::string_view data, std::string_view signature_text,
                        std::string_view public_key_text) {
  const auto signature = decode_base64(signature_text);
  const auto key = decode_base64(public_key_text);
  if (!signature || !key || signature->size() != 64 || key->size() != 32) return false;
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(key->data()), key->size()),
      &EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!pkey || !ctx) return false;
  // The digest stays null because Ed25519 does its own hashing. Only 1 means success; errors can
  // be negative, so the results are compared with 1.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                          signature->size(), reinterpret_cast<const unsigned char*>(data.data()),
                          data.size()) == 1;
}

}  // namespace tallyforge

/*
 * Creates Ed25519 keys and signs bytes with them through OpenSSL. Nothing is kept between calls:
 * the public-key and signing functions each parse the PEM afresh and encode their raw result as
 * base64. The smart pointers free the OpenSSL objects when a step throws, too.
 */
#include "release_signing.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace tallyforge::signing {
namespace {

using Key = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)>;

Key read_key(const std::string& pem) {
  std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                          &BIO_free);
  Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  // PEM can hold other key types, such as RSA; the fixed 32- and 64-byte buffers below rely on
  // this check.
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
    throw std::runtime_error("not an Ed25519 private key");
  }
  return key;
}

std::string base64(const unsigned char* data, std::size_t size) {
  // Four characters for every three bytes begun: 32 bytes give 44, 64 give 88. EVP_EncodeBlock
  // also writes a NUL, which lands on the string's own terminator and is not counted in n.
  std::string out(4 * ((size + 2) / 3), '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

std::string generate_private_key() {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
  if (!key) throw std::runtime_error("key generation failed");
  std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  // data points into the BIO's memory, so the returned string must copy it before bio is freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return {data, static_cast<std::size_t>(size)};
}

std::string public_key_base64(const std::string& private_key_pem) {
  const Key key = read_key(private_key_pem);
  unsigned char raw[32];
  std::size_t size = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(key.get(), raw, &size) != 1)
    throw std::runtime_error("no public key");
  return base64(raw, size);
}

std::string sign_base64(const std::string& private_key_pem, std::string_view data) {
  const Key key = read_key(private_key_pem);
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char signature[64];
  std::size_t size = sizeof signature;
  // The digest stays null because Ed25519 does its own hashing, and it takes the whole message in
  // one call.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &size,
                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
    throw std::runtime_error("signing failed");
  }
  return base64(signature, size);
}

}  // namespace tallyforge::signing

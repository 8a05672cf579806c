/*
 * Draws from OpenSSL's private generator, refusing sizes beyond the int it takes.
 */
#include <openssl/rand.h>

#include <climits>

#include "platform/random.hpp"

namespace tallyforge::platform {

bool secure_random(unsigned char* buffer, std::size_t size) {
  return size <= INT_MAX && RAND_priv_bytes(buffer, static_cast<int>(size)) == 1;
}

}  // namespace tallyforge::platform

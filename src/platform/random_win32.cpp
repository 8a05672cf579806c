#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include "platform/random.hpp"

namespace tallyforge::platform {

bool secure_random(unsigned char* buffer, std::size_t size) {
  return size <= ULONG_MAX && BCryptGenRandom(nullptr, buffer, static_cast<ULONG>(size),
                                              BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

}  // namespace tallyforge::platform

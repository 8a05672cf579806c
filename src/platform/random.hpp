#pragma once

#include <cstddef>

namespace tallyforge::platform {

// Fills the buffer from the system's cryptographic random generator; false when the
// generator fails.
bool secure_random(unsigned char* buffer, std::size_t size);

}  // namespace tallyforge::platform

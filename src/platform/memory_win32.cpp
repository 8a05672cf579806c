#include "platform/memory.hpp"

namespace tallyforge::platform {

// The Windows heap keeps freed blocks for reuse on its own.
void keep_heap_warm() {}

}  // namespace tallyforge::platform

/*
 * Raises glibc's malloc thresholds: 64 MiB for mmap, 256 MiB for trimming.
 */
#include <malloc.h>

#include "platform/memory.hpp"

namespace tallyforge::platform {

void keep_heap_warm() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace tallyforge::platform

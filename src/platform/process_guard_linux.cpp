#include <sys/prctl.h>

#include "platform/process_guard.hpp"

namespace tallyforge::platform {

void keep_memory_private() { ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

}  // namespace tallyforge::platform

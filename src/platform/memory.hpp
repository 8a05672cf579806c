#pragma once

namespace tallyforge::platform {

// Keeps freed memory in the process for reuse. The catalogue and the statistics build
// results of megabytes at every call; handing those blocks back to the system at each
// free and faulting them in again at the next call costs more than building them.
void keep_heap_warm();

}  // namespace tallyforge::platform

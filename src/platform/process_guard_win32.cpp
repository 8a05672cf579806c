#include <windows.h>
// After windows.h, which it needs.
#include <werapi.h>

#include "platform/process_guard.hpp"

namespace tallyforge::platform {

// WER_FAULT_REPORTING_FLAG_NOHEAP, which MinGW's werapi.h does not name.
constexpr DWORD kReportWithoutHeap = 1;

// Windows writes no dump of a crash unless the machine was set up to, and any process
// of the same user may open ours: there is nothing like Linux's dumpable flag to clear.
// What is left is the crash report, which is asked to carry no heap.
void keep_memory_private() { WerSetFlags(kReportWithoutHeap); }

}  // namespace tallyforge::platform

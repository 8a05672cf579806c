#include <windows.h>

#include "platform/process_guard.hpp"

// Declared here: MinGW's werapi.h does not compile on its own. The function is kernel32's.
extern "C" HRESULT WINAPI WerSetFlags(DWORD flags);

namespace tallyforge::platform {

// WER_FAULT_REPORTING_FLAG_NOHEAP.
constexpr DWORD kReportWithoutHeap = 1;

// Windows writes no dump of a crash unless the machine was set up to, and any process
// of the same user may open ours: there is nothing like Linux's dumpable flag to clear.
// What is left is the crash report, which is asked to carry no heap.
void keep_memory_private() { WerSetFlags(kReportWithoutHeap); }

}  // namespace tallyforge::platform

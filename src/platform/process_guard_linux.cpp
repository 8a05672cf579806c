#include <sys/prctl.h>
#include <sys/resource.h>

#include "platform/process_guard.hpp"

namespace tallyforge::platform {

void keep_memory_private() {
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  // Not dumpable does not outlive exec: the web view's processes (WebKit's network and web
  // processes, started later) are dumpable again, and a crash of the network process
  // would leave a core file with whatever the page sent through it. A core size limit of
  // zero, hard as well as soft, passes to every process started from here on and cannot
  // be raised again by them; systemd-coredump and apport respect it too.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
}

}  // namespace tallyforge::platform

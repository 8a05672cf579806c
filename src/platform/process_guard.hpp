#pragma once

namespace tallyforge::platform {

// Keeps the process's memory, which holds the store's passphrase, out of reach of what
// inspects processes from outside. Linux: the process is made not dumpable, so no core
// file is written and other processes of the same user can neither ptrace it nor read
// its /proc/<pid>/mem or environ; and its core size limit is set to zero, which the
// processes it starts (the web view's) inherit, so that none of them writes a core file
// either. Windows has no such switch for a process of the same user; crash reports are
// asked to leave the heap out. Called first thing in main.
void keep_memory_private();

}  // namespace tallyforge::platform

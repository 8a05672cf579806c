// Takes backups of a store one after the other until it is killed: the process that a
// test kills in the middle of a snapshot.
// Usage: backup_writer <store file> <backup folder>, passphrase in TALLYFORGE_PASSPHRASE.

#include <cstdlib>
#include <iostream>

#include "backup/backups.hpp"

int main(int argc, char** argv) {
  const char* passphrase = std::getenv("TALLYFORGE_PASSPHRASE");
  if (argc != 3 || passphrase == nullptr) return 2;
  const tallyforge::backup::BackupPlan plan{argv[1], passphrase, argv[2], {}};
  tallyforge::Store store(plan.store_file, plan.passphrase);
  for (;;) {
    std::cout << "snapshot" << std::endl;
    tallyforge::backup::back_up(store, plan, [] { return true; });
  }
}

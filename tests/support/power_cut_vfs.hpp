#pragma once

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tallyforge::testing {

// A file system layer for the store that knows what a power cut would leave of every
// file: its content as of its last sync. A file never synced would be gone, and a file
// removed without syncing its folder would come back as it was last synced.
// While it lives it is the default for every store connection opened in the process;
// files that existed before it first saw them count as synced.
class PowerCutVfs {
 public:
  PowerCutVfs();
  ~PowerCutVfs();
  PowerCutVfs(const PowerCutVfs&) = delete;
  PowerCutVfs& operator=(const PowerCutVfs&) = delete;

  // The power goes at the given write, truncation, sync or removal from now (1 is the
  // next): that one and every later one fail, and so does every read.
  void cut_at(long operation);
  // The given operation from now fails with an I/O error; the others go on.
  void fail_at(long operation);
  [[nodiscard]] bool power_is_off() const;

  // After a cut, puts every file back as the cut leaves it; then gives the power back
  // and forgets any pending failure.
  void restore_power();

  struct File;  // one open file, over the system's

 private:
  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                  int* out_flags);
  static int remove(sqlite3_vfs* vfs, const char* name, int sync_dir);
  static PowerCutVfs& of(sqlite3_vfs* vfs);

  // Counts an operation; false when it must fail.
  bool allow();
  void note_existing(const std::string& path);
  void note_synced(const std::string& path);
  void note_removed(const std::string& path, bool durable);

  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
  mutable std::mutex mutex_;
  long countdown_ = 0;
  bool cut_ = false;
  bool power_off_ = false;
  // What a power cut leaves of each file: its synced content, or nothing.
  std::map<std::string, std::optional<std::string>> durable_;
};

}  // namespace tallyforge::testing

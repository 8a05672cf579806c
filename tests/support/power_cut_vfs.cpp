/*
 * Wraps SQLite's default VFS to fail chosen operations and to track what each file would hold
 * after a power cut. Opened files forward their calls to the system's, with writes, truncations,
 * syncs and removals first counted by allow(). Opens, syncs and removals keep durable_ up to date,
 * and restore_power() writes it back to disk after a cut. The countdown, the power flag and
 * durable_ are shared by all connections under one mutex.
 */
#include "support/power_cut_vfs.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tallyforge::testing {
namespace {

// Nothing means the file could not be opened, which differs from an empty string for an empty
// file: the first is removed after a cut, the second is written back empty.
std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// `base` must stay the first member, because SQLite's sqlite3_file pointer is cast to this type.
struct PowerCutVfs::File {
  sqlite3_file base;
  PowerCutVfs* owner;
  std::string* path;  // null for files without a name
  sqlite3_file* real;

  static File& of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
  static const sqlite3_io_methods kMethods;
};

using File = PowerCutVfs::File;

// Version 1 offers SQLite no shared memory or memory mapping, so file content passes through the
// read and write functions here.
const sqlite3_io_methods PowerCutVfs::File::kMethods = {
    1,
    [](sqlite3_file* f) {
      File& file = File::of(f);
      const int rc =
          file.real->pMethods != nullptr ? file.real->pMethods->xClose(file.real) : SQLITE_OK;
      delete file.path;
      return rc;
    },
    [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
      File& file = File::of(f);
      // Reads fail once the power is off but are not counted, so they do not shift the operation
      // picked by cut_at().
      if (file.owner->power_is_off()) return SQLITE_IOERR_READ;
      return file.real->pMethods->xRead(file.real, data, amount, offset);
    },
    [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
      File& file = File::of(f);
      if (!file.owner->allow()) return SQLITE_IOERR_WRITE;
      return file.real->pMethods->xWrite(file.real, data, amount, offset);
    },
    [](sqlite3_file* f, sqlite3_int64 size) {
      File& file = File::of(f);
      if (!file.owner->allow()) return SQLITE_IOERR_TRUNCATE;
      return file.real->pMethods->xTruncate(file.real, size);
    },
    [](sqlite3_file* f, int flags) {
      File& file = File::of(f);
      if (!file.owner->allow()) return SQLITE_IOERR_FSYNC;
      const int rc = file.real->pMethods->xSync(file.real, flags);
      // Recorded only after the real sync succeeded; a failed one leaves the earlier content as
      // what survives.
      if (rc == SQLITE_OK && file.path != nullptr) file.owner->note_synced(*file.path);
      return rc;
    },
    [](sqlite3_file* f, sqlite3_int64* size) {
      File& file = File::of(f);
      return file.real->pMethods->xFileSize(file.real, size);
    },
    [](sqlite3_file* f, int level) {
      File& file = File::of(f);
      return file.real->pMethods->xLock(file.real, level);
    },
    [](sqlite3_file* f, int level) {
      File& file = File::of(f);
      return file.real->pMethods->xUnlock(file.real, level);
    },
    [](sqlite3_file* f, int* reserved) {
      File& file = File::of(f);
      return file.real->pMethods->xCheckReservedLock(file.real, reserved);
    },
    [](sqlite3_file* f, int op, void* arg) {
      File& file = File::of(f);
      return file.real->pMethods->xFileControl(file.real, op, arg);
    },
    [](sqlite3_file* f) {
      File& file = File::of(f);
      return file.real->pMethods->xSectorSize(file.real);
    },
    [](sqlite3_file* f) {
      File& file = File::of(f);
      return file.real->pMethods->xDeviceCharacteristics(file.real);
    },
};

PowerCutVfs::PowerCutVfs() {
  real_ = sqlite3_vfs_find(nullptr);
  if (real_ == nullptr) throw std::runtime_error("no default VFS");
  vfs_ = *real_;
  vfs_.zName = "power-cut";
  // SQLite allocates this many bytes per file: ours first, then the system's right behind it,
  // where open() points `real`.
  vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
  vfs_.pAppData = this;
  vfs_.xOpen = &PowerCutVfs::open;
  vfs_.xDelete = &PowerCutVfs::remove;
  if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("VFS not registered");
}

// Connections must be closed by now, as their files point back to this object. The former default
// VFS is made the default again.
PowerCutVfs::~PowerCutVfs() {
  sqlite3_vfs_unregister(&vfs_);
  sqlite3_vfs_register(real_, 1);
}

PowerCutVfs& PowerCutVfs::of(sqlite3_vfs* vfs) { return *static_cast<PowerCutVfs*>(vfs->pAppData); }

int PowerCutVfs::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags,
                      int* out_flags) {
  PowerCutVfs& self = of(vfs);
  File& file = File::of(f);
  // Null methods tell SQLite not to call xClose after a failed open, which is why the failing
  // paths below delete the path themselves.
  file.base.pMethods = nullptr;
  file.owner = &self;
  file.path = nullptr;
  file.real = reinterpret_cast<sqlite3_file*>(&file + 1);
  if (name != nullptr) {
    file.path = new std::string(name);
    // Noted before the real open, which may create the file: a new file is then remembered as
    // absent until its first sync.
    self.note_existing(*file.path);
  }
  if (self.power_is_off()) {
    delete file.path;
    return SQLITE_IOERR;
  }
  const int rc = self.real_->xOpen(self.real_, name, file.real, flags, out_flags);
  if (rc != SQLITE_OK) {
    delete file.path;
    return rc;
  }
  file.base.pMethods = &File::kMethods;
  return SQLITE_OK;
}

int PowerCutVfs::remove(sqlite3_vfs* vfs, const char* name, int sync_dir) {
  PowerCutVfs& self = of(vfs);
  if (!self.allow()) return SQLITE_IOERR_DELETE;
  // Taken before the deletion, while the content can still be read.
  self.note_existing(name);
  const int rc = self.real_->xDelete(self.real_, name, sync_dir);
  if (rc == SQLITE_OK) self.note_removed(name, sync_dir != 0);
  return rc;
}

void PowerCutVfs::cut_at(long operation) {
  std::lock_guard lock(mutex_);
  countdown_ = operation;
  cut_ = true;
}

void PowerCutVfs::fail_at(long operation) {
  std::lock_guard lock(mutex_);
  countdown_ = operation;
  cut_ = false;
}

bool PowerCutVfs::power_is_off() const {
  std::lock_guard lock(mutex_);
  return power_off_;
}

bool PowerCutVfs::allow() {
  std::lock_guard lock(mutex_);
  if (power_off_) return false;
  // With a countdown of 3, two operations pass and the third fails. After cut_at() the power then
  // stays off; after fail_at() the countdown rests at 0 and later operations pass.
  if (countdown_ > 0 && --countdown_ == 0) {
    power_off_ = cut_;
    return false;
  }
  return true;
}

void PowerCutVfs::note_existing(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Only the first sight counts; content read later might not be synced.
  if (durable_.contains(path)) return;
  durable_[path] = read_whole(path);
}

void PowerCutVfs::note_synced(const std::string& path) {
  auto content = read_whole(path);
  std::lock_guard lock(mutex_);
  durable_[path] = std::move(content);
}

void PowerCutVfs::note_removed(const std::string& path, bool durable) {
  std::lock_guard lock(mutex_);
  // Without a folder sync the old entry stays, so a cut brings the file back.
  if (durable) durable_[path] = std::nullopt;
}

void PowerCutVfs::restore_power() {
  std::lock_guard lock(mutex_);
  for (const auto& [path, content] : durable_) {
    // With the power still on, the files are left untouched and only the records and the countdown
    // are reset.
    if (!power_off_) break;
    if (content) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << *content;
    } else {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
  durable_.clear();
  power_off_ = false;
  countdown_ = 0;
}

}  // namespace tallyforge::testing

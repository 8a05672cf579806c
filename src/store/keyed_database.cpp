#include "store/keyed_database.hpp"

#include <array>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/key_derivation.hpp"
#include "platform/random.hpp"
#include "store/store_error.hpp"
#include "store/utf8_path.hpp"
#include "text/hex.hpp"

namespace tallyforge {
namespace {

// Waits for a lock up to kBusyTimeoutMs, trying again every millisecond. SQLite's own
// handler backs off to sleeps of 100 ms, so a sale that met a backup's step of a
// millisecond would wait for the sleep rather than for the step. A wait runs within one
// statement on one thread, so the thread keeps when it began.
int wait_for_lock(void*, int tries_so_far) {
  using Clock = std::chrono::steady_clock;
  thread_local Clock::time_point began;
  const auto now = Clock::now();
  if (tries_so_far == 0) began = now;
  if (now - began >= std::chrono::milliseconds(kBusyTimeoutMs)) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

// SQLCipher 4's default key: PBKDF2-HMAC-SHA512 with this many rounds over the salt in
// the file's first bytes.
constexpr unsigned kKeyRounds = 256000;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kKeySize = 32;

// Overwrites key material; the volatile writes cannot be left out as dead stores.
void wipe(void* data, std::size_t size) {
  auto* bytes = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

// The salt of an existing store, a fresh one for a file that is missing or empty, or
// nothing for a file too short to be a store.
std::optional<std::array<unsigned char, kSaltSize>> salt_for(const std::filesystem::path& file,
                                                             bool& fresh) {
  std::array<unsigned char, kSaltSize> salt{};
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  fresh = error || size == 0;
  if (fresh) {
    if (!platform::secure_random(salt.data(), salt.size())) return std::nullopt;
    return salt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(salt.data()), salt.size())) return std::nullopt;
  return salt;
}

}  // namespace

Database open_keyed(const std::filesystem::path& file, std::string_view passphrase, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(utf8_path(file).c_str(), &raw, flags, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) {
    throw StoreError(rc, raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  }
  sqlite3_busy_handler(raw, wait_for_lock, nullptr);
  // The key call takes the passphrase as bytes, so no quoting of it ever reaches SQL.
  const int key_rc =
      sqlite3_key_v2(raw, "main", passphrase.data(), static_cast<int>(passphrase.size()));
  if (key_rc != SQLITE_OK) throw StoreError(key_rc, sqlite3_errmsg(raw));
  return db;
}

Database open_keyed_ahead(const std::filesystem::path& file, std::string_view passphrase,
                          int flags) {
  bool fresh = false;
  const auto salt = salt_for(file, fresh);
  if (!salt) return open_keyed(file, passphrase, flags);
  std::array<unsigned char, kKeySize> key{};
  if (!platform::pbkdf2_sha512(passphrase, salt->data(), salt->size(), kKeyRounds, key.data(),
                               key.size())) {
    throw StoreError(SQLITE_ERROR, "the key of " + file.string() + " could not be derived");
  }
  // SQLCipher takes x'<key>' and, for a new file, x'<key><salt>' as they are, without
  // deriving anything.
  std::string raw_key = "x'";
  append_hex(raw_key, key.data(), key.size());
  if (fresh) append_hex(raw_key, salt->data(), salt->size());
  raw_key.push_back('\'');
  wipe(key.data(), key.size());
  try {
    Database db = open_keyed(file, raw_key, flags);
    wipe(raw_key.data(), raw_key.size());
    return db;
  } catch (...) {
    wipe(raw_key.data(), raw_key.size());
    throw;
  }
}

}  // namespace tallyforge

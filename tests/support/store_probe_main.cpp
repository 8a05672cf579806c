// store_probe: writes a small store, or reads one back, keyed and set up the way
// Connection::open (src/store/connection.cpp) does it, through the raw sqlite3 API only.
// It builds on Linux against SQLCipher with OpenSSL and on Windows against SQLCipher with
// the CNG provider, so that a store written by one build can be read by the other.
//
//   store_probe write <file> <passphrase>   creates <file>, which must not exist yet
//   store_probe read <file> <passphrase>    prints the rows of <file> on standard output
//
// The passphrase is used as the bytes of the argument (keep it ASCII when comparing
// systems: Windows hands arguments over in its own code page). read prints one line per
// row, ordered by id, lines ended by "\n" on every system:
//   <id>\t<amount>\t<label>\t<blob size>\t<blob hash>
// (label: the stored UTF-8; blob size in bytes and blob hash as FNV-1a 64 in 16 lower-case
// hex digits, both "null" when the row has no blob), then "rows <count>".
// Exit status 0 when done; 1 with a message on standard error when the store cannot be
// written or read (a wrong passphrase gives "file is not a database"); 2 on a wrong command
// line. The crypto provider in use ("openssl", "cng") is named on standard error.
#include <sqlite3.h>

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Row {
  std::int64_t id;
  std::int64_t amount;
  const char* label;  // UTF-8 (this file is UTF-8)
  std::vector<unsigned char> blob;
  bool has_blob;
};

// A fixed pseudo-random pattern, the same on every system.
std::vector<unsigned char> pattern(std::size_t size, std::uint32_t seed) {
  std::vector<unsigned char> bytes(size);
  std::uint32_t state = seed;
  for (auto& byte : bytes) {
    state = state * 1103515245U + 12345U;
    byte = static_cast<unsigned char>(state >> 16);
  }
  return bytes;
}

std::vector<Row> probe_rows() {
  return {
      {1, 1250, "Plain ASCII", {}, false},
      {2, -75, "قهوة عربية، ٣ فناجين", {}, false},
      {3, 9007199254740993, "Mixed: café, 日本語, 🧾 and عربي", pattern(16, 7), true},
      {4, 0, "100 KB blob", pattern(std::size_t{100} * 1024, 2024), true},
  };
}

std::uint64_t fnv1a(const void* data, std::size_t size) {
  std::uint64_t hash = 14695981039346656037ULL;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ULL;
  }
  return hash;
}

class Db {
 public:
  // As Connection::open: read-write-create, full mutex, busy time-out, the key as bytes
  // first, then locking mode NORMAL and synchronous EXTRA.
  Db(const std::string& file, std::string_view passphrase) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) fail(db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(db_, 5000);
    if (sqlite3_key_v2(db_, "main", passphrase.data(), static_cast<int>(passphrase.size())) !=
        SQLITE_OK) {
      fail(sqlite3_errmsg(db_));
    }
    exec("PRAGMA locking_mode = NORMAL; PRAGMA synchronous = EXTRA;");
  }
  ~Db() { sqlite3_close_v2(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db_));
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      fail(sqlite3_errmsg(db_));
    }
    return statement;
  }
  [[noreturn]] void fail(const char* message) { throw Failure(message); }
  [[nodiscard]] sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

void name_provider(Db& db) {
  sqlite3_stmt* statement = db.prepare("PRAGMA cipher_provider");
  if (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    std::fprintf(stderr, "store_probe: cipher provider %s\n", name != nullptr ? name : "?");
  }
  sqlite3_finalize(statement);
}

void write_store(const std::string& file, std::string_view passphrase) {
  if (std::filesystem::exists(file)) throw Failure("the file exists already");
  Db db(file, passphrase);
  name_provider(db);
  db.exec(
      "BEGIN; CREATE TABLE probe (id INTEGER PRIMARY KEY, amount INTEGER NOT NULL, "
      "label TEXT NOT NULL, data BLOB);");
  sqlite3_stmt* insert =
      db.prepare("INSERT INTO probe (id, amount, label, data) VALUES (?, ?, ?, ?)");
  for (const Row& row : probe_rows()) {
    sqlite3_bind_int64(insert, 1, row.id);
    sqlite3_bind_int64(insert, 2, row.amount);
    sqlite3_bind_text(insert, 3, row.label, -1, SQLITE_STATIC);
    if (row.has_blob) {
      sqlite3_bind_blob(insert, 4, row.blob.data(), static_cast<int>(row.blob.size()),
                        SQLITE_STATIC);
    } else {
      sqlite3_bind_null(insert, 4);
    }
    const int rc = sqlite3_step(insert);
    sqlite3_reset(insert);
    if (rc != SQLITE_DONE) {
      sqlite3_finalize(insert);
      db.fail(sqlite3_errmsg(db.get()));
    }
  }
  sqlite3_finalize(insert);
  db.exec("COMMIT;");
}

void read_store(const std::string& file, std::string_view passphrase) {
  if (!std::filesystem::exists(file)) throw Failure("no such file");
  Db db(file, passphrase);
  name_provider(db);
  sqlite3_stmt* select = db.prepare("SELECT id, amount, label, data FROM probe ORDER BY id");
  std::string out;
  int count = 0;
  int rc = 0;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    std::array<char, 128> line{};
    const auto* label = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
    std::snprintf(line.data(), line.size(), "%" PRId64 "\t%" PRId64 "\t",
                  static_cast<std::int64_t>(sqlite3_column_int64(select, 0)),
                  static_cast<std::int64_t>(sqlite3_column_int64(select, 1)));
    out += line.data();
    out += label != nullptr ? label : "";
    if (sqlite3_column_type(select, 3) == SQLITE_NULL) {
      out += "\tnull\tnull\n";
    } else {
      const void* blob = sqlite3_column_blob(select, 3);
      const int size = sqlite3_column_bytes(select, 3);
      std::snprintf(line.data(), line.size(), "\t%d\t%016" PRIx64 "\n", size,
                    fnv1a(blob, static_cast<std::size_t>(size)));
      out += line.data();
    }
    ++count;
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) db.fail(sqlite3_errmsg(db.get()));
  out += "rows " + std::to_string(count) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // "\n", not "\r\n", as on Linux
#endif
  const std::string command = argc == 4 ? argv[1] : "";
  if (command != "write" && command != "read") {
    std::fprintf(stderr, "usage: store_probe write|read <file> <passphrase>\n");
    return 2;
  }
  try {
    if (command == "write") {
      write_store(argv[2], argv[3]);
    } else {
      read_store(argv[2], argv[3]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "store_probe: %s: %s\n", argv[2], e.what());
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

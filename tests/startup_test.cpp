// The program's start-up as a separate process: how it ends when the store cannot be
// opened or settings.json cannot be read, with the exact log line, that it never shows the
// passphrase, and what it says of options it does not know.

#include "startup/startup.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "platform/instance_lock.hpp"
#include "release_signing.hpp"
#include "settings/settings.hpp"
#include "store/store.hpp"
#include "support/https_server.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPassphrase = "s3cret-passphrase";

struct Outcome {
  std::optional<int> status;
  std::string out;
  std::string err;
};

Outcome start_program(const testing::TempDir& dir, std::map<std::string, std::string> extra = {},
                      const std::string& program = TALLYFORGE_EXE,
                      const std::vector<std::string>& options = {}) {
  auto env = testing::isolated_env(dir.path());
  env.erase("DISPLAY");  // a store failure must end the process before any window
  for (auto& [k, v] : extra) env[k] = v;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), options.begin(), options.end());
  testing::Process p(argv, env, dir.path(), dir.path());
  Outcome run;
  run.status = p.wait(30s);
  run.out = p.out();
  run.err = p.err();
  return run;
}

fs::path store_file(const testing::TempDir& dir) { return dir / "data/tallyforge/Database.db"; }

std::string regex_quoted(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

void expect_fatal_line(const Outcome& run, const std::string& message) {
  EXPECT_EQ(run.status, 1);
  const std::regex line(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )" + message + "\n");
  EXPECT_TRUE(std::regex_match(run.err, line)) << run.err;
}

TEST(Startup, ForeignStoresEndTheProcessWithTheSchemaLogLine) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"other passphrase",
       [](const fs::path& f) {
         Store other(f, "another passphrase");
         other.connect()->exec("CREATE TABLE t (x)");
       }},
      {"plain sqlite",
       [](const fs::path& f) {
         std::ofstream(f, std::ios::binary)
             << std::string("SQLite format 3\0", 16) << std::string(4080, '\0');
       }},
      {"garbage",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(5000, '#'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    fs::create_directories(store_file(dir).parent_path());
    c.make(store_file(dir));
    const Outcome run = start_program(dir, {{"TALLYFORGE_PASSPHRASE", kPassphrase}});
    expect_fatal_line(run, "Failed to initialize database tables:file is not a database");
    EXPECT_EQ(run.err.find(kPassphrase), std::string::npos);
    EXPECT_EQ(run.out.find(kPassphrase), std::string::npos);
  }
}

TEST(Startup, UnwritableAppDataFolderEndsWithUnableToOpen) {
  testing::TempDir dir;
  // A file where the folder should be: it can be neither created nor written.
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data/tallyforge") << "not a folder";
  const Outcome run = start_program(dir, {{"TALLYFORGE_PASSPHRASE", kPassphrase}});
  expect_fatal_line(run, "Failed to initialize database tables:unable to open database file");
}

TEST(Startup, ExistingStoreWithoutPassphraseIsRefusedBeforeTheFileIsUsed) {
  testing::TempDir dir;
  fs::create_directories(store_file(dir).parent_path());
  {
    Store store(store_file(dir), kPassphrase);
    store.connect()->exec("CREATE TABLE t (x)");
  }
  const Outcome run = start_program(dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Failed to open database:no store passphrase is set"), std::string::npos)
      << run.err;
}

// A store that cannot be written would open read-only and fail every sale later; start-up
// refuses it. Root writes whatever the permissions say, so root runs the program as nobody.
TEST(Startup, AStoreThatCannotBeWrittenEndsTheProcessWithTheSchemaLogLine) {
  struct Case {
    const char* name;
    fs::perms folder;
    fs::perms file;
    const char* before;  // followed by the store's folder
    const char* error;
  };
  const Case cases[] = {
      {"read-only file", fs::perms::all, fs::perms(0444), nullptr,
       "attempt to write a readonly database"},
      // No journal can be made beside the file.
      {"read-only folder", fs::perms(0555), fs::perms(0666),
       "the store's journal cannot be created in ",
       ", which is read-only: attempt to write a readonly database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    fs::create_directories(store_file(dir).parent_path());
    {
      Settings settings;
      settings.passphrase = kPassphrase;
      open_store(store_file(dir), settings, dir / "config");
    }
    for (const auto& folder : {dir.path(), dir / "data"}) fs::permissions(folder, fs::perms(0755));
    fs::permissions(store_file(dir), c.file);
    fs::permissions(store_file(dir).parent_path(), c.folder);

    auto env = testing::isolated_env(dir.path());
    env.erase("DISPLAY");
    env["TALLYFORGE_PASSPHRASE"] = kPassphrase;
    std::vector<std::string> argv{TALLYFORGE_EXE};
    if (::geteuid() == 0) {
      argv.insert(argv.begin(),
                  {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    testing::Process p(argv, env, dir.path(), dir.path());
    Outcome run{p.wait(30s), p.out(), p.err()};
    std::string error = c.error;
    if (c.before != nullptr) error = c.before + store_file(dir).parent_path().string() + error;
    expect_fatal_line(run, "Failed to initialize database tables:" + regex_quoted(error));
    fs::permissions(store_file(dir).parent_path(), fs::perms::all);
  }
}

// Without a display the shell cannot run: the store is made, then "Error: ..." and status 0.
TEST(Startup, FirstStartMakesTheStoreThenReportsAShellFailureWithStatusZero) {
  testing::TempDir dir;
  const Outcome run = start_program(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("Error: "), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(store_file(dir)));
  const Settings s = load_settings(dir / "config/tallyforge");
  EXPECT_EQ(s.passphrase.size(), 64U);
  EXPECT_EQ(run.err.find(s.passphrase), std::string::npos);
}

// The update check runs first and replaces the program's own file (a copy of the
// program, here); start-up then goes on with the code already running.
TEST(Startup, UpdateComesFirstAndStartUpGoesOn) {
  testing::TempDir dir;
  const fs::path program = dir / "tallyforge";
  fs::copy_file(TALLYFORGE_EXE, program);
  testing::HttpsServer server(dir.path());
  const std::string key = signing::generate_private_key();
  const std::string release = "the next release";
  server.set("/version.txt", {200, "v1.6\n"});
  server.set("/tallyforge", {200, release});
  server.set("/tallyforge.sig", {200, signing::sign_base64(key, release)});

  const Outcome run = start_program(dir,
                                    {{"TALLYFORGE_UPDATE_URL", server.base_url()},
                                     {"TALLYFORGE_UPDATE_PUBKEY", signing::public_key_base64(key)},
                                     {"TALLYFORGE_UPDATE_CAFILE", server.ca_file().string()}},
                                    program.string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("New version (v1.6) found! Downloading...\nUpdate successful! Please run "
                          "the app again.\n",
                          0),
            0U)
      << run.out;
  std::ifstream replaced(program, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(replaced), {}), release);
  EXPECT_TRUE(fs::exists(store_file(dir)));
}

TEST(Startup, WithoutAnUpdateServerTheCheckSaysSoAndStartUpGoesOn) {
  testing::TempDir dir;
  const Outcome run = start_program(dir);
  EXPECT_EQ(run.out.rfind("Server offline, skipping update check.\n", 0), 0U) << run.out;
  EXPECT_TRUE(fs::exists(store_file(dir)));
}

// A second start on a store that another process owns ends at once, with status 0 and
// one line, before it has made a passphrase or touched the store.
TEST(Startup, ASecondStartLeavesTheStoreToTheRunningOne) {
  testing::TempDir dir;
  fs::create_directories(store_file(dir).parent_path());
  const auto running = platform::InstanceLock::try_acquire(store_file(dir).parent_path());
  ASSERT_TRUE(running);
  const Outcome run = start_program(dir);
  EXPECT_EQ(run.status, 0);
  const std::regex line(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} tallyforge is already running )"
                        R"(with the store in .*/data/tallyforge\n)");
  EXPECT_TRUE(std::regex_match(run.err, line)) << run.err;
  EXPECT_FALSE(fs::exists(store_file(dir)));
  EXPECT_FALSE(fs::exists(dir / "config/tallyforge/settings.json"));
}

// Two copies started at the same moment on a new profile (a double click at the first
// launch): whichever opens the store, the passphrase kept in settings.json opens it.
TEST(Startup, TwoFirstStartsAtOnceLeaveAStoreThatTheKeptPassphraseOpens) {
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    testing::TempDir dir;
    auto env = testing::isolated_env(dir.path());
    env.erase("DISPLAY");
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    testing::Process a({TALLYFORGE_EXE}, env, dir.path(), dir / "a");
    testing::Process b({TALLYFORGE_EXE}, env, dir.path(), dir / "b");
    EXPECT_EQ(a.wait(30s), 0) << a.err();
    EXPECT_EQ(b.wait(30s), 0) << b.err();
    const Settings s = load_settings(dir / "config/tallyforge");
    ASSERT_EQ(s.passphrase.size(), 64U);
    Store store(store_file(dir), s.passphrase);
    auto c = store.connect();
    auto count = c->prepare("SELECT COUNT(*) FROM products");
    ASSERT_TRUE(count.step());
    EXPECT_GT(count.int64(0), 0);
  }
}

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// settings.json may hold the passphrase of the store and of its backups: one that is not
// JSON stops the start with the reason and stays as it is, and no passphrase is made up
// beside it; with the passphrase in the environment the program starts and says so.
TEST(Startup, ABrokenSettingsFileIsLeftAsItIsAndNoPassphraseIsMadeUp) {
  const std::string broken = "{\"passphrase\": \"s3cret-passphrase\",\x1B@";
  struct Case {
    const char* name;
    bool store;
    bool kept_aside;  // the broken file was kept aside by a save, and none is left
    std::string line;
  };
  const std::string settings = "config/tallyforge/settings.json";
  const std::string why =
      " is not a JSON object: it may hold the store's passphrase, so it is left "
      "as it is; mend it, put back a copy of it, or give the passphrase in "
      "TALLYFORGE_PASSPHRASE";
  const Case cases[] = {
      {"a store", true, false, "Failed to open database:.*/" + settings + regex_quoted(why)},
      {"a first start", false, false, "Failed to open database:.*/" + settings + regex_quoted(why)},
      {"the file kept aside", true, true,
       "Failed to open database:no store passphrase is set \\(TALLYFORGE_PASSPHRASE or "
       "\"passphrase\" in .*/" +
           settings + "\\); .*/" + settings +
           R"(\.broken-20260101-120000, kept aside as it could not be read, may hold it)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    if (c.store) {
      fs::create_directories(store_file(dir).parent_path());
      Store store(store_file(dir), kPassphrase);
      store.connect()->exec("CREATE TABLE t (x)");
    }
    fs::create_directories(dir / "config/tallyforge");
    const fs::path file = dir / (settings + (c.kept_aside ? ".broken-20260101-120000" : ""));
    std::ofstream(file, std::ios::binary) << broken;
    const Outcome run = start_program(dir);
    expect_fatal_line(run, c.line);
    EXPECT_EQ(file_text(file), broken);
    EXPECT_EQ(fs::exists(store_file(dir)), c.store);
    EXPECT_EQ(fs::exists(dir / settings), !c.kept_aside);
  }

  testing::TempDir dir;
  fs::create_directories(dir / "config/tallyforge");
  std::ofstream(dir / settings, std::ios::binary) << broken;
  const Outcome run = start_program(dir, {{"TALLYFORGE_PASSPHRASE", kPassphrase}});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find(settings + " is not a JSON object; the passphrase comes from "
                                    "TALLYFORGE_PASSPHRASE, and saving settings keeps the file "
                                    "aside and writes it again"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(file_text(dir / settings), broken);
  EXPECT_TRUE(fs::exists(store_file(dir)));
}

// An option the program does not know ends it with the options and status 2, before it
// reads or makes any folder; --help lists them.
TEST(Startup, OptionsItDoesNotKnowAreNamedWithTheOptionsAndStatus2) {
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string error;  // before the options on standard error; empty: they go to standard output
  };
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"--frobnicate"}, 2, "tallyforge: unknown option: --frobnicate\n"},
      {{"-v"}, 2, "tallyforge: unknown option: -v\n"},
      {{"receipts.csv"}, 2, "tallyforge: unknown option: receipts.csv\n"},
      {{"--restore"}, 2, "tallyforge: --restore takes the backup file to restore\n"},
      {{"--list-backups", "--restore", "old.db"},
       2,
       "tallyforge: one option at a time: --restore\n"},
      {{"--version", "--help"}, 2, "tallyforge: one option at a time: --help\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.front());
    testing::TempDir dir;
    const Outcome run = start_program(dir, {}, TALLYFORGE_EXE, c.options);
    EXPECT_EQ(run.status, c.status);
    const std::string& options = c.error.empty() ? run.out : run.err;
    EXPECT_EQ(c.error.empty() ? run.err : run.out, "");
    EXPECT_EQ(options.substr(0, c.error.size()), c.error);
    const std::string listed = options.substr(std::min(c.error.size(), options.size()));
    EXPECT_EQ(listed.rfind("Usage: tallyforge [option]\n", 0), 0U) << listed;
    for (const char* option :
         {"--list-backups", "--restore <backup file>", "--version", "--help"}) {
      EXPECT_NE(listed.find(std::string("  ") + option + " "), std::string::npos) << option;
    }
    EXPECT_FALSE(fs::exists(dir / "data")) << "a folder was made";
    EXPECT_FALSE(fs::exists(dir / "config"));
  }
}

}  // namespace
}  // namespace tallyforge

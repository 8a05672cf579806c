#include "settings/settings.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#include <sys/resource.h>

#include "platform/process_guard.hpp"
#include "support/process.hpp"
#endif

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "platform/folders.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge {
namespace {

namespace fs = std::filesystem;

using testing::ScopedEnv;

#ifdef _WIN32
TEST(Folders, DataInLocalAppDataSettingsInAppDataElseTheWorkingFolder) {
  testing::TempDir dir;
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  {
    ScopedEnv env;
    env.set("LOCALAPPDATA", (dir / "local").string().c_str());
    env.set("APPDATA", (dir / "roaming").string().c_str());
    EXPECT_EQ(platform::app_data_dir(), dir / "local" / "tallyforge");
    EXPECT_TRUE(fs::is_directory(dir / "local" / "tallyforge"));
    EXPECT_EQ(platform::config_dir(), dir / "roaming" / "tallyforge");
  }
  {
    ScopedEnv env;
    env.set("LOCALAPPDATA", nullptr);
    env.set("APPDATA", nullptr);
    EXPECT_EQ(platform::app_data_dir(), fs::path(".") / "tallyforge");
    EXPECT_TRUE(fs::is_directory(dir / "tallyforge"));
    EXPECT_EQ(platform::config_dir(), fs::path(".") / "tallyforge");
  }
  fs::current_path(cwd);
}
#else
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(Folders, AppDataFolderFollowsXdgThenHomeThenWorkingFolder) {
  testing::TempDir dir;
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  struct Case {
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  const std::string xdg = (dir / "xdg/data").string();
  const std::string home = (dir / "home").string();
  const Case cases[] = {
      {xdg.c_str(), home.c_str(), dir / "xdg/data/tallyforge"},
      {nullptr, home.c_str(), dir / "home/.local/share/tallyforge"},
      {"relative/ignored", home.c_str(), dir / "home/.local/share/tallyforge"},
      {nullptr, nullptr, "./tallyforge"},
  };
  for (const auto& c : cases) {
    ScopedEnv env;
    env.set("XDG_DATA_HOME", c.xdg);
    env.set("HOME", c.home);
    const fs::path folder = platform::app_data_dir();
    EXPECT_EQ(folder, c.expected);
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_EQ(mode_of(folder), 0755U) << folder;
  }
  fs::current_path(cwd);
}

#endif

TEST(Settings, EnvironmentOverridesTheFile) {
  testing::TempDir dir;
  std::ofstream(dir / "settings.json")
      << R"({"passphrase": "from-file", "update_url": "https://file.example", "update_public_key": "k",)"
      << R"( "backup_dir": "/file/backups"})";
  ScopedEnv env;
  env.set("TALLYFORGE_PASSPHRASE", nullptr);
  env.set("TALLYFORGE_UPDATE_URL", "https://env.example");
  env.set("TALLYFORGE_UPDATE_PUBKEY", nullptr);
  env.set("TALLYFORGE_BACKUP_DIR", "/media/stick");
  const Settings s = load_settings(dir.path());
  EXPECT_EQ(s.passphrase, "from-file");
  EXPECT_EQ(s.update_url, "https://env.example");
  EXPECT_EQ(s.update_public_key, "k");
  EXPECT_EQ(s.backup_dir, "/media/stick");
  EXPECT_TRUE(s.file_error.empty());
}

// The web view's processes start after the settings are read and must not inherit the
// passphrase.
TEST(Settings, ThePassphraseLeavesTheEnvironmentOnceRead) {
  testing::TempDir dir;
  ScopedEnv env;
  env.set("TALLYFORGE_PASSPHRASE", "from-env");
  env.set("TALLYFORGE_UPDATE_URL", "https://env.example");
  const Settings s = load_settings(dir.path());
  EXPECT_EQ(s.passphrase, "from-env");
  EXPECT_EQ(std::getenv("TALLYFORGE_PASSPHRASE"), nullptr);
  EXPECT_STREQ(std::getenv("TALLYFORGE_UPDATE_URL"), "https://env.example");
}

#ifdef __linux__
constexpr const char* kChildPassphrase = "7f3a9c-only-in-the-first-environment";

std::string own_environment_block() {
  std::ifstream in("/proc/self/environ", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Run by the test below in a child started with the passphrase in the environment it
// was started with (a variable set later lives elsewhere, so this needs a process).
TEST(SettingsChild, DISABLED_ThePassphraseLeavesTheMemoryViews) {
  ASSERT_NE(own_environment_block().find(kChildPassphrase), std::string::npos);
  testing::TempDir dir;
  EXPECT_EQ(load_settings(dir.path()).passphrase, kChildPassphrase);
  EXPECT_EQ(own_environment_block().find(kChildPassphrase), std::string::npos);
  EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 1);
  platform::keep_memory_private();
  EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 0);
  // A process it starts, as the web view's are started.
  testing::TempDir dir2;
  testing::Process started(
      {fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
       "--gtest_filter=SettingsChild.DISABLED_AProcessStartedByItWritesNoCore"},
      testing::isolated_env(dir2.path()), dir2.path(), dir2.path());
  EXPECT_EQ(started.wait(std::chrono::seconds(60)), 0) << started.out() << started.err();
  EXPECT_NE(started.out().find("[  PASSED  ] 1 test"), std::string::npos) << started.out();
}

// Run by the test above in a process that the guarded one started: exec made it dumpable
// again, but the core size limit of zero came with it.
TEST(SettingsChild, DISABLED_AProcessStartedByItWritesNoCore) {
  rlimit core{};
  ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
  EXPECT_EQ(core.rlim_cur, 0U);
  EXPECT_EQ(core.rlim_max, 0U);
}

// /proc/<pid>/environ shows the block a process started with, whatever unsetenv did; and
// a process that holds the passphrase writes no core file and cannot be traced, and the
// processes it starts write no core file either.
TEST(Settings, ThePassphraseIsOverwrittenInTheFirstEnvironmentAndNoCoreIsKept) {
  testing::TempDir dir;
  auto env = testing::isolated_env(dir.path());
  env["TALLYFORGE_PASSPHRASE"] = kChildPassphrase;
  testing::Process child(
      {fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
       "--gtest_filter=SettingsChild.DISABLED_ThePassphraseLeavesTheMemoryViews"},
      env, dir.path(), dir.path());
  EXPECT_EQ(child.wait(std::chrono::seconds(60)), 0) << child.out() << child.err();
  EXPECT_NE(child.out().find("[  PASSED  ] 1 test"), std::string::npos) << child.out();
}
#endif

TEST(Settings, FirstStartGeneratesAPrivatePassphraseAndKeepsOtherSettings) {
  testing::TempDir dir;
  const fs::path config = dir / "config";
  fs::create_directories(config);
  std::ofstream(config / "settings.json") << R"({"update_url": "https://updates.example"})";
  ScopedEnv env;
  env.set("TALLYFORGE_PASSPHRASE", nullptr);
  Settings s = load_settings(config);
  const std::string passphrase = store_passphrase(s, config, dir / "Database.db");
  EXPECT_EQ(passphrase.size(), 64U);
  EXPECT_EQ(passphrase.find_first_not_of("0123456789abcdef"), std::string::npos);
#ifndef _WIN32
  EXPECT_EQ(mode_of(config / "settings.json"), 0600U);
#endif

  Settings again = load_settings(config);
  EXPECT_EQ(again.passphrase, passphrase);
  EXPECT_EQ(again.update_url, "https://updates.example");
}

TEST(Settings, RefusesToInventAPassphraseForAnExistingStoreOrOverAnUnreadableFile) {
  testing::TempDir dir;
  ScopedEnv env;
  env.set("TALLYFORGE_PASSPHRASE", nullptr);
  std::ofstream(dir / "Database.db") << "x";
  Settings s = load_settings(dir / "config");
  EXPECT_THROW(store_passphrase(s, dir / "config", dir / "Database.db"), std::runtime_error);

  const fs::path broken = dir / "broken";
  fs::create_directories(broken);
  std::ofstream(broken / "settings.json") << "{\"passphrase\": ";
  Settings b = load_settings(broken);
  EXPECT_FALSE(b.file_error.empty());
  EXPECT_THROW(store_passphrase(b, broken, dir / "new.db"), std::runtime_error);
  std::ifstream in(broken / "settings.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"passphrase\": ");

  // A settings "file" that exists and can never be read (here a folder) is not waited
  // on for ever and not replaced.
  const fs::path unreadable = dir / "unreadable";
  fs::create_directories(unreadable / "settings.json");
  Settings u = load_settings(unreadable);
  EXPECT_EQ(u.file_error, "cannot read " + (unreadable / "settings.json").string());
  EXPECT_THROW(store_passphrase(u, unreadable, dir / "new.db"), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(unreadable / "settings.json"));
}

// First starts that overlap take turns at the settings file: one passphrase is made,
// and every one of them gets it.
TEST(Settings, OverlappingFirstStartsAgreeOnOnePassphrase) {
  testing::TempDir dir;
  const fs::path config = dir / "config";
  ScopedEnv env;
  env.set("TALLYFORGE_PASSPHRASE", nullptr);
  constexpr int kStarts = 8;
  std::vector<std::string> chosen(kStarts);
  // A start that throws is a failure of this test with its message, not the end of the
  // test program.
  std::vector<std::string> errors(kStarts);
  std::vector<std::thread> starts;
  for (int i = 0; i < kStarts; ++i) {
    starts.emplace_back([&, i] {
      const auto at = static_cast<std::size_t>(i);
      try {
        Settings s = load_settings(config);
        chosen[at] = store_passphrase(s, config, dir / "Database.db");
      } catch (const std::exception& e) {
        errors[at] = e.what();
      }
    });
  }
  for (auto& t : starts) t.join();
  for (const auto& error : errors) EXPECT_EQ(error, "");
  EXPECT_EQ(std::set<std::string>(chosen.begin(), chosen.end()).size(), 1U);
  EXPECT_EQ(load_settings(config).passphrase, chosen.front());
}

}  // namespace
}  // namespace tallyforge

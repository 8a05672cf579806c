/*
 * Runs check_for_update against a local HTTPS server and checks the outcome, the printed text and
 * the file it may replace. The Update fixture puts an old program into a temporary folder and
 * builds a configuration that points at the server and trusts its certificate authority. A test
 * sets the server's routes first, then calls run(), which collects standard error and the output
 * stream, and last reads the target back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "release_signing.hpp"
#include "support/https_server.hpp"
#include "support/temp_dir.hpp"
#include "update/update_check.hpp"

namespace tallyforge {
namespace {

namespace fs = std::filesystem;
using Route = testing::HttpsServer::Route;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  // An unreadable file gives an empty text, which matches neither program.
  text << in.rdbuf();
  return text.str();
}

constexpr const char* kOldProgram = "old program bytes";
// The length counts the zero byte: 11 + 1 + 16 = 28.
const std::string kNewProgram = std::string("new program\0with a zero byte", 28);

class Update : public ::testing::Test {
 protected:
  Update() : server_(dir_.path()), key_(signing::generate_private_key()) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test reads or replaces it.
    std::ofstream(target(), std::ios::binary) << kOldProgram;
  }

  fs::path target() const { return dir_ / "tallyforge"; }

  // Built anew on each call, so a test can change one field without touching the next run.
  // Published versions are measured against the v1.5 given here.
  UpdateConfig config() const {
    return UpdateConfig{.base_url = server_.base_url(),
                        .public_key = signing::public_key_base64(key_),
                        .extra_ca_file = server_.ca_file().string(),
                        .target = target(),
                        .executable_resource = "/tallyforge",
                        .current_version = "v1.5"};
  }

  void publish(const std::string& version, const std::string& program,
               const std::string& signature) {
    server_.set("/version.txt", Route{200, version});
    server_.set("/tallyforge", Route{200, program});
    server_.set("/tallyforge.sig", Route{200, signature});
  }

  struct Run {
    UpdateOutcome outcome;
    std::string out;
    std::string err;
  };
  Run run(const UpdateConfig& c) {
    std::ostringstream out;
    ::testing::internal::CaptureStderr();
    const UpdateOutcome outcome = check_for_update(c, out);
    // Braces evaluate from left to right, and GetCapturedStderr also ends the capture, so the next
    // run can start its own.
    return {outcome, out.str(), ::testing::internal::GetCapturedStderr()};
  }

  // The order matters: server_ is constructed from dir_'s path, and being declared later it is
  // destroyed before the folder is removed.
  testing::TempDir dir_;
  testing::HttpsServer server_;
  std::string key_;
};

TEST_F(Update, NoNewerVersionMeansNoDownload) {
  struct Case {
    const char* name;
    Route version;
    UpdateOutcome outcome;
    const char* out;
  };
  // The v1.10 case fits a comparison as text: the fourth characters are 1 and 5, so v1.10 counts
  // as the older one. An empty reply and an error page come from a server that did answer, so they
  // mean up to date and not offline.
  const Case cases[] = {
      {"same version with a line break",
       {200, "v1.5\n"},
       UpdateOutcome::UpToDate,
       "You are up to date!\n"},
      {"empty reply", {200, ""}, UpdateOutcome::UpToDate, "You are up to date!\n"},
      {"v1.10 sorts before v1.5", {200, "v1.10"}, UpdateOutcome::UpToDate, "You are up to date!\n"},
      {"an error page",
       {404, "<html>Not Found</html>"},
       UpdateOutcome::UpToDate,
       "You are up to date!\n"},
      {"older", {200, "  v1.4  "}, UpdateOutcome::UpToDate, "You are up to date!\n"},
  };
  for (const auto& c : cases) {
    server_.set("/version.txt", c.version);
    const Run r = run(config());
    EXPECT_EQ(r.outcome, c.outcome) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
  // One look after the loop is enough, as a replacement in an earlier case would still show.
  EXPECT_EQ(read_file(target()), kOldProgram);
}

TEST_F(Update, NoServerOrNoHttpsCountsAsOffline) {
  for (const std::string& base : {"https://127.0.0.1:" + std::to_string(testing::closed_port()),
                                  std::string("http://127.0.0.1:1"), std::string("")}) {
    UpdateConfig c = config();
    c.base_url = base;
    const Run r = run(c);
    EXPECT_EQ(r.outcome, UpdateOutcome::Offline) << base;
    EXPECT_EQ(r.out, "Server offline, skipping update check.\n") << base;
  }
  // A server whose certificate nobody vouches for is no server either.
  UpdateConfig untrusted = config();
  untrusted.extra_ca_file.clear();
  // v9.9 is newer than v1.5, so accepting this reply would lead to an outcome other than Offline.
  server_.set("/version.txt", Route{200, "v9.9"});
  EXPECT_EQ(run(untrusted).outcome, UpdateOutcome::Offline);
}

TEST_F(Update, AVerifiedDownloadReplacesTheExecutable) {
  // The line breaks after the version and the signature must not matter: the version is printed
  // without its own, and the signature still verifies.
  publish("v1.6\n", kNewProgram, signing::sign_base64(key_, kNewProgram) + "\n");
  std::ofstream(dir_ / ".tallyforge.old") << "left by an earlier update";
  const Run r = run(config());
  EXPECT_EQ(r.outcome, UpdateOutcome::Replaced);
  EXPECT_EQ(r.out,
            "New version (v1.6) found! Downloading...\n"
            "Update successful! Please run the app again.\n");
  EXPECT_EQ(read_file(target()), kNewProgram);
  // The fixture wrote the target as a plain data file, so the execute bits must come from the
  // replacement. The mask leaves out the set-id and sticky bits.
  EXPECT_EQ(fs::status(target()).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  EXPECT_FALSE(fs::exists(dir_ / ".tallyforge.old"));
  EXPECT_FALSE(fs::exists(dir_ / ".tallyforge.new"));
}

TEST_F(Update, AnythingShortOfAVerifiedDownloadLeavesTheExecutableAlone) {
  const std::string good = signing::sign_base64(key_, kNewProgram);
  const std::string other_key = signing::generate_private_key();
  struct Case {
    const char* name;
    Route program;
    Route signature;
    bool clear_key;
    UpdateOutcome outcome;
  };
  // A missing signature counts as Rejected, like a wrong one; DownloadFailed is for the program's
  // own transfer. The cut-off case carries a good signature, so that only the transfer can be what
  // fails.
  const Case cases[] = {
      {"signature of other bytes",
       {200, kNewProgram},
       {200, signing::sign_base64(key_, "other")},
       false,
       UpdateOutcome::Rejected},
      {"signature by another key",
       {200, kNewProgram},
       {200, signing::sign_base64(other_key, kNewProgram)},
       false,
       UpdateOutcome::Rejected},
      {"no signature published",
       {200, kNewProgram},
       {404, "not found"},
       false,
       UpdateOutcome::Rejected},
      {"truncated signature",
       {200, kNewProgram},
       {200, good.substr(0, 40)},
       false,
       UpdateOutcome::Rejected},
      {"signature not base64",
       {200, kNewProgram},
       {200, std::string(88, '!')},
       false,
       UpdateOutcome::Rejected},
      {"no public key set", {200, kNewProgram}, {200, good}, true, UpdateOutcome::Rejected},
      {"download cut off",
       {200, kNewProgram, Route::Mode::CutOff},
       {200, good},
       false,
       UpdateOutcome::DownloadFailed},
  };
  for (const auto& c : cases) {
    // The cases share one server, so each round sets all three routes again; otherwise an answer
    // from the case before would remain.
    server_.set("/version.txt", Route{200, "v1.6"});
    server_.set("/tallyforge", c.program);
    server_.set("/tallyforge.sig", c.signature);
    UpdateConfig cfg = config();
    // Without a key even a good signature must be refused, not left unchecked.
    if (c.clear_key) cfg.public_key.clear();
    const Run r = run(cfg);
    EXPECT_EQ(r.outcome, c.outcome) << c.name;
    // The line is printed before the download is judged, so it appears in the failing cases too;
    // comparing the whole text rules out the success message.
    EXPECT_EQ(r.out, "New version (v1.6) found! Downloading...\n") << c.name;
    if (c.outcome == UpdateOutcome::DownloadFailed) {
      EXPECT_NE(r.err.find(" Download failed: "), std::string::npos) << r.err;
    } else {
      // A rejection shows in the outcome alone and writes nothing to standard error.
      EXPECT_EQ(r.err, "") << c.name;
    }
    EXPECT_EQ(read_file(target()), kOldProgram) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / ".tallyforge.new")) << c.name;
  }
}

// A server that takes the connection and never answers must not hold start-up for
// longer than the version request's limit.
TEST_F(Update, AServerThatNeverAnswersIsGivenUpOn) {
  server_.set("/version.txt", Route{200, "", Route::Mode::Silent});
  // A steady clock, so that a change of the system time cannot distort the measured wait.
  const auto start = std::chrono::steady_clock::now();
  const Run r = run(config());
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.outcome, UpdateOutcome::Offline);
  EXPECT_EQ(r.out, "Server offline, skipping update check.\n");
  // Twenty seconds is this test's upper bound for the whole call, not the expected waiting time.
  EXPECT_LT(waited, std::chrono::seconds(20));
}

}  // namespace
}  // namespace tallyforge

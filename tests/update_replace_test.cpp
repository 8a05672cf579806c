/*
 * Tests swapping an executable's file for new bytes, checking a signature over such bytes, and the
 * base64 decoding of keys and signatures. The replacement tests work in a temporary folder and
 * look at the target as well as the dot-named .old and .new files beside it. The signature tests
 * rebuild one fixed message, which must stay the same byte for byte because the stored signature
 * covers it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/temp_dir.hpp"
#include "text/base64.hpp"
#include "update/replace_executable.hpp"
#include "update/signature.hpp"

#ifdef _WIN32
#include <windows.h>

#include "platform/files.hpp"
#endif

namespace tallyforge {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  // A file that cannot be opened gives an empty text, so the comparison in the test fails instead
  // of this throwing.
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> names_in(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST(ReplaceExecutable, PutsTheBytesInPlaceAndLeavesNoOtherFile) {
  testing::TempDir dir;
  // A name outside ASCII: the names of the files beside it must keep it whole.
  const fs::path name(u8"Kass\u00e9 \u20ac.exe");
  std::ofstream(dir.path() / name, std::ios::binary) << "old program";
  std::ofstream(dir.path() / fs::path(u8".Kass\u00e9 \u20ac.exe.old"))
      << "left by an earlier update";
  // The explicit length keeps the zero byte: 11 characters, the zero and 16 more make 28. Without
  // it the string would end after "new program".
  const std::string program("new program\0with a zero byte", 28);

  ASSERT_TRUE(replace_executable(dir.path() / name, program));
  EXPECT_EQ(read_file(dir.path() / name), program);
  EXPECT_EQ(names_in(dir.path()), std::vector<fs::path>{name});
}

TEST(ReplaceExecutable, AFailedRenameLeavesNothingBehind) {
  testing::TempDir dir;
  // There is no file of this name to replace, so the call must fail without creating one.
  EXPECT_FALSE(replace_executable(dir / "missing", "bytes"));
  EXPECT_FALSE(fs::exists(dir / ".missing.new"));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_FALSE(replace_executable(dir / "no-folder/tallyforge", "bytes"));
}

#ifdef _WIN32
// A copy of this test program, started suspended: its file is then a running
// executable's, which Windows lets rename but not remove.
class SuspendedCopy {
 public:
  explicit SuspendedCopy(const fs::path& file) {
    // CreateProcessW may write into the command line, so it gets a mutable buffer; the quotes keep
    // a path with spaces in one piece.
    std::wstring command = L"\"" + file.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(file.c_str(), command.data(), nullptr, nullptr, FALSE,
                              CREATE_SUSPENDED, nullptr, nullptr, &startup, &process_);
  }
  ~SuspendedCopy() { end(); }
  SuspendedCopy(const SuspendedCopy&) = delete;
  SuspendedCopy& operator=(const SuspendedCopy&) = delete;

  bool started() const { return started_; }
  // Clearing started_ makes a second call, such as the destructor's after an explicit end(), do
  // nothing. TerminateProcess returns before the process is gone, hence the wait: until then its
  // file is still in use.
  void end() {
    if (!started_) return;
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    started_ = false;
  }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

TEST(ReplaceExecutable, ARunningProgramsOldFileStaysHiddenUntilTheNextUpdate) {
  testing::TempDir dir;
  const fs::path target = dir / "tallyforge.exe";
  const fs::path old = dir / ".tallyforge.exe.old";
  fs::copy_file(platform::running_executable(), target);
  // Declared after dir, so that the process ends before dir's destructor deletes its file.
  SuspendedCopy running(target);
  ASSERT_TRUE(running.started());

  ASSERT_TRUE(replace_executable(target, "new program"));
  EXPECT_EQ(read_file(target), "new program");
  ASSERT_TRUE(fs::exists(old));
  EXPECT_TRUE(GetFileAttributesW(old.c_str()) & FILE_ATTRIBUTE_HIDDEN);

  running.end();
  // With the process gone, this second replacement can clear the .old file.
  ASSERT_TRUE(replace_executable(target, "newer program"));
  EXPECT_EQ(read_file(target), "newer program");
  EXPECT_FALSE(fs::exists(old));
}
#endif

// Longer than 64 KiB, as any executable is: some verifiers cannot take that in one piece.
std::string signed_message() {
  std::string message(100000, '\0');
  for (std::size_t i = 0; i < message.size(); ++i) {
    // The block number i / 256 makes neighbouring blocks differ: byte 0 is 0, byte 256 is (1792 +
    // 1) % 256 = 1. Another formula or length would no longer match kSignature.
    message[i] = static_cast<char>((i * 7 + i / 256) % 256);
  }
  return message;
}

// Made for these tests with a throwaway Ed25519 key.
const std::string kPublicKey = "wrZdE7mVpGd1hnV5YlGduLxt2Te6+7ZwKEfGkV4xB8Y=";
const std::string kOtherPublicKey = "n634U2RfhxspNBkkgJaX/qGQ3soGdBN4/TdT5pHI7k0=";
const std::string kSignature =
    "aXJW7ZMNWzaXHLfdM6hjkFJgfmqsyoodlMsSvODWg5SfUVYu7Ld7OS3oMWEVpHpJFcJ0vz4JIygOZJRXO1/mBg==";
// The same signature with the group order L added to its S half.
const std::string kSignatureWithSPlusL =
    "aXJW7ZMNWzaXHLfdM6hjkFJgfmqsyoodlMsSvODWg5SMJUyLBhuOkQOFKQT0nVleFcJ0vz4JIygOZJRXO1/mFg==";

TEST(Signature, OnlyTheKeysSignatureOverTheseVeryBytesVerifies) {
  const std::string message = signed_message();
  std::string changed = message;
  // Offset 70000 lies past the first 65536 bytes, so a check of the first 64 KiB alone would miss
  // the flipped bit.
  changed[70000] = static_cast<char>(changed[70000] ^ 1);
  struct Case {
    const char* name;
    std::string data;
    std::string signature;
    std::string key;
    bool verifies;
  };
  // Several wrong signatures get past the simpler checks. Forty characters are valid base64 for 30
  // bytes, so the length must be refused. S + L fits the same curve equation as S, so it is
  // refused only by a verifier that requires S to be below L.
  const Case cases[] = {
      {"the signature", message, kSignature, kPublicKey, true},
      {"white space around the texts", message, "\n" + kSignature + "\r\n", " " + kPublicKey + "\n",
       true},
      {"one bit of the data changed", changed, kSignature, kPublicKey, false},
      {"data cut short", message.substr(0, 65536), kSignature, kPublicKey, false},
      {"another key", message, kSignature, kOtherPublicKey, false},
      {"the signature written with S + L", message, kSignatureWithSPlusL, kPublicKey, false},
      {"truncated signature", message, kSignature.substr(0, 40), kPublicKey, false},
      {"signature not base64", message, std::string(88, '!'), kPublicKey, false},
      {"signature of zeros", message, std::string(86, 'A') + "==", kPublicKey, false},
      {"no key", message, kSignature, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(signature_verifies(c.data, c.signature, c.key), c.verifies) << c.name;
  }
}

TEST(Signature, Base64IsStrict) {
  EXPECT_EQ(decode_base64("aGVsbG8="), "hello");
  EXPECT_EQ(decode_base64(" aGk=\n"), "hi");
  EXPECT_EQ(decode_base64("AAAA"), std::string(3, '\0'));
  // In turn: 7 characters, not a multiple of four; a character outside the alphabet; padding
  // before the end; a lone character, whose six bits make no byte; and nothing at all.
  EXPECT_FALSE(decode_base64("aGVsbG8"));
  EXPECT_FALSE(decode_base64("aGV*bG8="));
  EXPECT_FALSE(decode_base64("aG=sbG8="));
  EXPECT_FALSE(decode_base64("a==="));
  EXPECT_FALSE(decode_base64(""));
}

}  // namespace
}  // namespace tallyforge

// The receipt printer's settings in settings.json: saved beside the passphrase without
// losing it or any other key, read back as saved, and refused with a plain reason and its
// code.

#include "settings/printer_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "settings/settings.hpp"
#include "support/app_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The exact bytes, read in binary so that no line ending is translated; a file that cannot be
// opened gives an empty string.
std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Valid settings in which all six values differ from the defaults, so a key lost while saving or
// reading makes the comparison fail. The accents and the Arabic line also take text of several
// bytes per letter through the file.
PrinterSettings shop_settings() {
  return {.receipt_printer = "/dev/usb/lp0",
          .receipt_width = 384,
          .print_receipts = "always",
          .open_drawer = true,
          .receipt_header = {"Épicerie Bensaïd", "12 rue Didouche Mourad, Alger", "بقالة بن سعيد",
                             "RC 16/00-1234567 NIF 000016123456789"},
          .receipt_footer = {"Merci de votre visite"}};
}

TEST(PrinterSettings, DefaultsWhenTheFileHasNoneOfTheKeys) {
  testing::TempDir dir;
  // A folder that does not exist is no error: it reads as the defaults.
  EXPECT_EQ(read_printer_settings(dir / "missing"), PrinterSettings{});
  std::ofstream(dir / "settings.json") << R"({"passphrase": "p", "backup_dir": "/media/stick"})";
  const PrinterSettings read = read_printer_settings(dir.path());
  EXPECT_EQ(read, PrinterSettings{});
  // The comparison above would hold whatever the struct's defaults were, so the values themselves
  // are pinned here.
  EXPECT_EQ(read.receipt_printer, "");
  EXPECT_EQ(read.receipt_width, 576);
  EXPECT_EQ(read.print_receipts, "off");
  EXPECT_FALSE(read.open_drawer);
  EXPECT_TRUE(read.receipt_header.empty());
  EXPECT_TRUE(read.receipt_footer.empty());
}

TEST(PrinterSettings, SavingKeepsThePassphraseAndEveryOtherKeyInItsPlace) {
  testing::TempDir dir;
  // receipt_width already stands between keys that are not the printer's, so the save has to
  // change it where it is; the nested window object shows that a value the printer settings do not
  // know survives whole.
  std::ofstream(dir / "settings.json")
      << R"({"passphrase": "0123abcd", "update_url": "https://updates.example",)"
      << R"( "receipt_width": 576, "backup_dir": "/media/stick", "window": {"zoom": 1.25}})";
  const PrinterSettings saved = save_printer_settings(dir.path(), shop_settings());
  EXPECT_EQ(saved, shop_settings());
  EXPECT_EQ(read_printer_settings(dir.path()), shop_settings());

  // Json is the ordered kind, which keeps keys as the file has them. The library's plain json type
  // sorts them, and the check of their order below would mean nothing.
  const Json file = Json::parse(file_text(dir / "settings.json"));
  // The five keys of the file as it was, with only receipt_width changed from 576 to 384.
  const Json expected_start = Json::parse(
      R"({"passphrase": "0123abcd", "update_url": "https://updates.example", "receipt_width": 384,)"
      R"( "backup_dir": "/media/stick", "window": {"zoom": 1.25}})");
  std::vector<std::string> keys;
  for (const auto& [key, value] : file.items()) keys.push_back(key);
  // The five old keys come first in their old order, then the five printer keys the file lacked:
  // ten in all.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"passphrase", "update_url", "receipt_width", "backup_dir",
                                      "window", "receipt_printer", "print_receipts", "open_drawer",
                                      "receipt_header", "receipt_footer"}));
  for (const auto& [key, value] : expected_start.items()) EXPECT_EQ(file[key], value) << key;
  EXPECT_EQ(load_settings(dir.path()).passphrase, "0123abcd");

  // Saved again with other values: the same keys, nothing added.
  PrinterSettings other = shop_settings();
  other.receipt_printer = "EPSON_TM_T20";
  // An emptied header must stay in the file as an empty list: dropping its key would leave nine
  // keys, not ten.
  other.receipt_header.clear();
  save_printer_settings(dir.path(), other);
  EXPECT_EQ(read_printer_settings(dir.path()), other);
  EXPECT_EQ(Json::parse(file_text(dir / "settings.json")).size(), keys.size());
}

TEST(PrinterSettings, AFirstSaveMakesTheFolderAndTheFileAsStored) {
  testing::TempDir dir;
  PrinterSettings settings = shop_settings();
  // The blanks around the name are trimmed. The tab at the end goes with them instead of being
  // refused as a control character.
  settings.receipt_printer = "  /tmp/receipts.bin \t";
  const PrinterSettings saved = save_printer_settings(dir / "config", settings);
  EXPECT_EQ(saved.receipt_printer, "/tmp/receipts.bin");
  // Equal to what the save returned, so the caller is given the trimmed name that the file holds,
  // not the one it sent.
  EXPECT_EQ(read_printer_settings(dir / "config"), saved);
}

// The passphrase is first written by the program's start while the page may be saving
// the printer: neither write may lose the other.
TEST(PrinterSettings, ASaveAndTheFirstPassphraseTakeTurnsAndBothStay) {
  testing::TempDir dir;
  testing::ScopedEnv env;
  // With no passphrase from the environment, the one compared below has to be made and written to
  // the file.
  env.set("TALLYFORGE_PASSPHRASE", nullptr);
  // A new folder for each round, so both writers start with no file; twenty rounds give them more
  // ways to overlap.
  for (int round = 0; round < 20; ++round) {
    const fs::path config = dir / ("config" + std::to_string(round));
    Settings settings;
    std::string passphrase;
    std::thread start(
        [&] { passphrase = store_passphrase(settings, config, dir / "never-made.db"); });
    save_printer_settings(config, shop_settings());
    // The thread writes passphrase and settings by reference, so it must end before passphrase is
    // read and before either goes out of scope.
    start.join();
    // If one writer read the file before the other's write and put its own version down after it,
    // this check or the next would fail.
    EXPECT_EQ(load_settings(config).passphrase, passphrase);
    EXPECT_EQ(read_printer_settings(config), shop_settings());
  }
}

TEST(PrinterSettings, BadValuesAreRefusedWithTheirReasonAndTheFileStaysAsItWas) {
  struct Case {
    const char* name;
    // Spoils one thing in settings that are otherwise valid, so the refusal can only come from
    // that change.
    std::function<void(PrinterSettings&)> change;
    const char* message;
    const char* code;  // with its values, as testing::coded writes them
  };
  // The widths test two rules apart: 500 lies within the range but 500 / 8 is 62.5, while 120 and
  // 840 are multiples of 8 just outside it. The line counts are one over their limits, 9 for 8 and
  // 5 for 4.
  const Case cases[] = {
      {"width not a multiple of 8", [](auto& s) { s.receipt_width = 500; },
       "the receipt width must be a multiple of 8 from 128 to 832 dots, not 500",
       "receipt_width_out_of_range narrowest=128 widest=832 width=500"},
      {"narrower than any roll", [](auto& s) { s.receipt_width = 120; },
       "the receipt width must be a multiple of 8 from 128 to 832 dots, not 120",
       "receipt_width_out_of_range narrowest=128 widest=832 width=120"},
      {"wider than any roll", [](auto& s) { s.receipt_width = 840; },
       "the receipt width must be a multiple of 8 from 128 to 832 dots, not 840",
       "receipt_width_out_of_range narrowest=128 widest=832 width=840"},
      {"unknown print_receipts", [](auto& s) { s.print_receipts = "sometimes"; },
       R"(print_receipts must be "off", "ask" or "always", not "sometimes")", "bad_call"},
      {"print_receipts in capitals", [](auto& s) { s.print_receipts = "Always"; },
       R"(print_receipts must be "off", "ask" or "always", not "Always")", "bad_call"},
      {"nine header lines", [](auto& s) { s.receipt_header.resize(9, "x"); },
       "the receipt header has at most 8 lines, not 9",
       "receipt_header_too_many_lines most=8 count=9"},
      {"five footer lines", [](auto& s) { s.receipt_footer.resize(5, "x"); },
       "the receipt footer has at most 4 lines, not 5",
       "receipt_footer_too_many_lines most=4 count=5"},
      {"a long header line", [](auto& s) { s.receipt_header[1] = std::string(65, 'a'); },
       "header line 2 has 65 characters; a line holds at most 64",
       "receipt_header_line_too_long line=2 length=65 most=64"},
      {"a long Arabic footer line",
       [](auto& s) {
         s.receipt_footer[0].clear();
         // The letter takes two bytes in UTF-8, so the line is 130 bytes long; the expected
         // message says 65 because characters are counted, not bytes.
         for (int i = 0; i < 65; ++i) s.receipt_footer[0] += "ب";
       },
       "footer line 1 has 65 characters; a line holds at most 64",
       "receipt_footer_line_too_long line=1 length=65 most=64"},
      {"a line break in a line", [](auto& s) { s.receipt_header[0] = "Bensaïd\nAlger"; },
       "header line 1 holds a line break or another control character",
       "receipt_header_line_control_character line=1"},
      {"a tab in a footer line", [](auto& s) { s.receipt_footer[0] = "Merci\tà bientôt"; },
       "footer line 1 holds a line break or another control character",
       "receipt_footer_line_control_character line=1"},
      {"a line break in the printer's name", [](auto& s) { s.receipt_printer = "EPSON\nTM"; },
       "the receipt printer's name holds a line break or another control character",
       "printer_name_control_character"},
      {"a printer's name too long", [](auto& s) { s.receipt_printer = std::string(256, 'p'); },
       "the receipt printer's name is longer than 255 characters",
       "printer_name_too_long most=255"},
  };
  testing::TempDir dir;
  save_printer_settings(dir.path(), shop_settings());
  // The good file that a refused save must leave alone.
  const std::string before = file_text(dir / "settings.json");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, or the faults of earlier cases would add up and the wrong one
    // might be reported.
    PrinterSettings settings = shop_settings();
    c.change(settings);
    try {
      save_printer_settings(dir.path(), settings);
      // Reached only when the save did not throw; the trace above names the case.
      ADD_FAILURE() << "saved";
    } catch (const RefusalError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(testing::coded(e), c.code);
    }
    // Compared byte for byte, so even a rewrite with the same values in another layout would show:
    // the settings have to be checked before anything is written.
    EXPECT_EQ(file_text(dir / "settings.json"), before);
  }
}

TEST(PrinterSettings, WhatFitsExactlyIsTaken) {
  testing::TempDir dir;
  PrinterSettings settings = shop_settings();
  // The narrowest width allowed, 16 times 8; the widest, 832 or 104 times 8, follows below.
  settings.receipt_width = 128;
  // Empty lines count towards the 8 and are kept as they are: the comparison after the save would
  // fail if they were dropped.
  settings.receipt_header.assign(8, "");
  settings.receipt_header[0].clear();
  for (int i = 0; i < 64; ++i) settings.receipt_header[0] += "ب";  // 128 bytes, 64 letters
  settings.receipt_footer.assign(4, std::string(64, '-'));
  EXPECT_EQ(save_printer_settings(dir.path(), settings), settings);
  settings.receipt_width = 832;
  // The one accepted value that the defaults and shop_settings do not use.
  settings.print_receipts = "ask";
  EXPECT_EQ(save_printer_settings(dir.path(), settings), settings);
  EXPECT_EQ(read_printer_settings(dir.path()), settings);
}

// A hand-edited file: the value that is wrong is named, with the file.
TEST(PrinterSettings, AFileWithABadValueSaysWhichAndWhere) {
  struct Case {
    const char* content;
    const char* message;
  };
  // A value of the wrong type is not converted, so "576" in quotes is refused, and one wrong entry
  // spoils its whole list. The right type is then held to the same rules as a save: 580 / 8 is
  // 72.5.
  const Case cases[] = {
      {R"({"receipt_width": "576"})", "receipt_width is not a whole number"},
      {R"({"receipt_width": 576.5})", "receipt_width is not a whole number"},
      {R"({"receipt_width": 580})",
       "the receipt width must be a multiple of 8 from 128 to 832 dots, not 580"},
      {R"({"receipt_printer": 3})", "receipt_printer is not a text"},
      {R"({"open_drawer": "yes"})", "open_drawer is not true or false"},
      {R"({"receipt_header": "Bensaïd"})", "receipt_header is not a list of texts"},
      {R"({"receipt_footer": ["Merci", 2]})", "receipt_footer is not a list of texts"},
      {R"({"print_receipts": "never"})",
       R"(print_receipts must be "off", "ask" or "always", not "never")"},
  };
  testing::TempDir dir;
  const fs::path file = dir / "settings.json";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    // Opening the stream empties the file of the case before, and the temporary closes at the end
    // of the statement, so the content is on the file before it is read.
    std::ofstream(file) << c.content;
    try {
      read_printer_settings(dir.path());
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
      // The reason is the same text a save gives, but here the file's path stands before it, for
      // whoever has to correct the file by hand.
      EXPECT_EQ(std::string(e.what()), file.string() + ": " + c.message);
    }
  }
}

// It may hold the passphrase: a file that is not JSON is never written over. Read, it
// gives what this process last read of it; saved over, it is kept aside beside the file,
// which is written again from that with the new keys.
TEST(PrinterSettings, AFileThatIsNotJsonIsKeptAsideNeverWrittenOver) {
  testing::ScopedEnv env;
  env.set("TALLYFORGE_PASSPHRASE", nullptr);
  struct Case {
    const char* name;
    bool read_before;
    // What a read gives once the file is broken: the default 576 when nothing was read before, or
    // the 384 read while it was whole.
    std::int64_t width_read;
    const char* passphrase_after;
  };
  const Case cases[] = {
      {"broken before the program read it", false, 576, ""},
      {"broken after the program read it", true, 384, "0123abcd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path file = dir / "settings.json";
    std::ofstream(file) << R"({"passphrase": "0123abcd", "receipt_width": 384})";
    if (c.read_before) {
      // Reading the passphrase is enough: the width expected later comes from this same read, so
      // what is remembered goes beyond the passphrase.
      ASSERT_EQ(load_settings(dir.path()).passphrase, "0123abcd");
    }
    // Cut off after the comma, so it does not parse, yet the passphrase can still be made out in
    // it. Writing over it could lose the only copy.
    const std::string broken = R"({"passphrase": "0123abcd",)";
    std::ofstream(file) << broken;

    EXPECT_EQ(read_printer_settings(dir.path()).receipt_width, c.width_read);
    // The broken file does not make the save fail.
    EXPECT_EQ(save_printer_settings(dir.path(), shop_settings()), shop_settings());
    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("settings.json.broken-")) aside.push_back(name);
    }
    // An ASSERT, since aside[0] is used below and must exist.
    ASSERT_EQ(aside.size(), 1U);
    // settings.json.broken-YYYYMMDD-HHMMSS
    const std::string stamp = aside[0].substr(std::string("settings.json.broken-").size());
    // Eight digits, a dash at index 8 and six digits make 15 characters, as in 20260610-142530.
    EXPECT_TRUE(stamp.size() == 15 && stamp[8] == '-' &&
                std::all_of(stamp.begin(), stamp.end(),
                            [](char ch) { return ch == '-' || (ch >= '0' && ch <= '9'); }))
        << aside[0];
    EXPECT_EQ(file_text(dir / aside[0]), broken);
    // When nothing was read before the break, the new file has no passphrase and the old one is
    // left only in the file kept aside; otherwise it is written back from what was remembered.
    EXPECT_EQ(load_settings(dir.path()).passphrase, c.passphrase_after);
    EXPECT_EQ(read_printer_settings(dir.path()), shop_settings());
  }
}

}  // namespace
}  // namespace tallyforge

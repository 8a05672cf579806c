// Random calls over the whole bridge table: arguments of every shape (wrong counts,
// wrong kinds, edge numbers, text that is not UTF-8, malformed JSON), some made one
// after another and some all at once. Every call settles with a result or an error
// text, and afterwards every reading operation still answers.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <random>

#include "support/app_fixture.hpp"

namespace tallyforge {
namespace {

class Fuzz : public testing::AppTest {
 protected:
  // A fixed seed, so the same calls are drawn in the same order and a failure can be met again.
  std::mt19937 random_{20261215};

  // Gives 0 to n - 1; n must be at least 1, or the distribution's bounds are the wrong way round.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Among the edges: 5e-324 is the smallest double above zero, 9007199254740993 (2^53 + 1) has no
  // exact double, and the largest uint64 does not fit an int64.
  Json number() {
    static const Json kNumbers[] = {0,
                                    1,
                                    -1,
                                    2,
                                    7,
                                    0.5,
                                    -0.25,
                                    1e15,
                                    -1e15,
                                    1e16,
                                    1e308,
                                    -1e308,
                                    5e-324,
                                    9007199254740993.0,
                                    std::numeric_limits<std::int64_t>::max(),
                                    std::numeric_limits<std::int64_t>::min(),
                                    std::numeric_limits<std::uint64_t>::max()};
    return kNumbers[pick(std::size(kNumbers))];
  }

  Json text() {
    static const char* const kTexts[] = {"",
                                         "6130000000002",
                                         "Milk",
                                         "حليب",
                                         " 61300 ",
                                         "\xff\xfe",
                                         "'; DROP TABLE sales; --",
                                         "24h",
                                         "7d",
                                         "1m",
                                         "custom",
                                         "2026-01-01"};
    return kTexts[pick(std::size(kTexts))];
  }

  // The depth ends the recursion: down to depth 2 a draw of 4 makes a list and 5 or 6 an object,
  // while at depth 3 only the four plain kinds can be drawn.
  Json value(int depth) {
    switch (pick(depth > 2 ? 4 : 7)) {
      case 0:
        return nullptr;
      case 1:
        return pick(2) == 0;
      case 2:
        return number();
      case 3:
        return text();
      case 4: {
        Json list = Json::array();
        for (int i = pick(4); i > 0; --i) list.push_back(value(depth + 1));
        return list;
      }
      default: {
        static const char* const kKeys[] = {
            "id",       "name",        "product_id", "quantity",      "cost_price",   "sell_price",
            "barcodes", "track_stock", "stock_qty",  "in_quick_sell", "is_weighable", "colour"};
        Json object = Json::object();
        // A key drawn twice overwrites its first value, so the object may hold fewer keys than
        // were drawn.
        for (int i = pick(6); i > 0; --i) object[kKeys[pick(std::size(kKeys))]] = value(depth + 1);
        return object;
      }
    }
  }

  // Mostly the operation's own number of arguments, sometimes one more or one less.
  std::string arguments(const Operation& op) {
    // One call in twenty is a text the parser refuses: cut-off JSON, or a number too large for a
    // double.
    if (pick(20) == 0) return pick(2) == 0 ? "{" : "[1e400]";
    int count = static_cast<int>(op.parameters.size());
    // For an operation without parameters one less is -1; the loop below then adds nothing and the
    // list is empty.
    if (pick(10) == 0) count += pick(2) == 0 ? 1 : -1;
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(value(0));
    // By default dump throws on bytes that are not UTF-8, such as the "\xff\xfe" of text();
    // replace writes U+FFFD in their place.
    return list.dump(-1, ' ', false, Json::error_handler_t::replace);
  }

  // An error is plain text and need only be non-empty; a result must also parse as JSON. Parsing
  // without exceptions turns bad JSON into a failed check that names the operation.
  static void expect_settled(const std::string& name, const CallResult& r) {
    EXPECT_FALSE(r.text.empty()) << name;
    if (r.ok) {
      EXPECT_FALSE(Json::parse(r.text, nullptr, false).is_discarded()) << name << r.text;
    }
  }
};

TEST_F(Fuzz, EveryCallSettlesAndReadingStillAnswers) {
  const auto names = bridge().table().names();
  ::testing::internal::CaptureStdout();  // GetVersion writes a line at every call
  for (int i = 0; i < 1500; ++i) {
    const auto& name = names[static_cast<std::size_t>(pick(static_cast<int>(names.size())))];
    expect_settled(name, bridge().call(name, arguments(*bridge().table().find(name))));
  }

  constexpr int kAtOnce = 500;
  std::mutex mutex;
  std::condition_variable changed;
  int settled = 0;
  for (int i = 0; i < kAtOnce; ++i) {
    const auto& name = names[static_cast<std::size_t>(pick(static_cast<int>(names.size())))];
    // Malformed text gives a discarded value here instead of an exception, and that value is
    // passed on as the arguments.
    const Json parsed = Json::parse(arguments(*bridge().table().find(name)), nullptr, false);
    bridge().call_async(name, parsed, [&, name](const CallResult& r) {
      expect_settled(name, r);
      // The count is changed and announced under the mutex, so the waiting test cannot see the
      // last call settled before notify_all has returned.
      std::lock_guard lock(mutex);
      ++settled;
      changed.notify_all();
    });
  }
  {
    std::unique_lock lock(mutex);
    // The condition is tested before waiting, so calls settled earlier are not missed; the time
    // limit turns a call that never settles into a failure.
    ASSERT_TRUE(
        changed.wait_for(lock, std::chrono::minutes(5), [&] { return settled == kAtOnce; }));
  }
  ::testing::internal::GetCapturedStdout();

  // Here an error text no longer counts as an answer: whatever the random calls left in the store,
  // these reads must succeed.
  for (const auto& [name, arguments] : std::vector<std::pair<std::string, std::string>>{
           {"GetCatalog", "[]"},
           {"GetClients", "[]"},
           {"GetStatistics", R"(["24h","",""])"},
           {"GetStatistics", R"(["1m","",""])"},
           {"GetStatistics", R"(["custom","2000-01-01","2100-01-01"])"},
           {"GetClientHistory", "[1]"},
       }) {
    const CallResult r = bridge().call(name, arguments);
    EXPECT_TRUE(r.ok) << name << ": " << r.text;
  }
}

}  // namespace
}  // namespace tallyforge

/*
 * Drives the bridge from the text of a call down to a bound C++ method and back, without a window.
 * Operations go into a table, the table is moved into a Bridge, and the Bridge is asked in three
 * ways: call returns a result directly, answer takes a whole message and hands back an envelope,
 * and call_async reports to a callback. Small local objects stand in for the backend, so a test
 * can count runs, block a call or note its thread. The bound objects are used in place and must
 * outlive the bridge, which is why they are declared before it. The last test binds the real App
 * instead.
 */
#include "bridge/bridge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "app/operation_error.hpp"
#include "bridge/app_operations.hpp"
#include "bridge/bind_operation.hpp"
#include "support/app_fixture.hpp"
#include "support/test_store.hpp"
#include "version.hpp"

namespace tallyforge {
namespace {

// A stand-in backend object with one operation of each shape.
struct Sample {
  // Raised by Echo and Total only, the two operations that take arguments, so a count of zero
  // shows that a rejected call never reached the method.
  int runs = 0;
  std::string Echo(const std::string& text, std::int64_t times) {
    ++runs;
    std::string out;
    for (std::int64_t i = 0; i < times; ++i) out += text;
    return out;
  }
  double Total(const std::vector<SaleItem>& lines) {
    ++runs;
    double sum = 0;
    for (const auto& l : lines) sum += l.quantity * l.sell_price;
    return sum;
  }
  void Fail() { throw std::runtime_error("name is required"); }
  void Refuse() {
    throw OperationError("name_too_long", "a name is longer than 200 characters",
                         {{"most", "200"}});
  }
  // An int is not a std::exception and has no what(), so the bridge has to make up the text from
  // the operation's name: "Crash failed".
  void Crash() { throw 42; }
  // The method itself succeeds. JSON has no way to write infinity, so the call can only fail when
  // its result is turned into text.
  double Infinite() { return INFINITY; }
};

Bridge sample_bridge(Sample& s) {
  OperationTable table;
  table.add(bind_operation("Echo", {"text", "times"}, s, &Sample::Echo));
  table.add(bind_operation("Total", {"lines"}, s, &Sample::Total));
  table.add(bind_operation("Fail", {}, s, &Sample::Fail));
  table.add(bind_operation("Refuse", {}, s, &Sample::Refuse));
  table.add(bind_operation("Crash", {}, s, &Sample::Crash));
  table.add(bind_operation("Infinite", {}, s, &Sample::Infinite));
  return Bridge(std::move(table));
}

// A refusal carries its code and params beside its text; any other failure only its text.
TEST(Bridge, CallsResolveWithJsonOrRejectWithTheErrorText) {
  struct Case {
    const char* operation;
    std::string arguments;
    bool ok;
    const char* text;
    const char* code;
  };
  // On success the text is JSON, so Echo's result keeps its quotes. Total gives 2 * 1.25 = 2.5
  // although the line has an unknown key, and a null list counts as an empty one with the sum 0.
  // 1e400 is beyond the range of a double, and 40 nested arrays are refused for their depth before
  // their type matters.
  const Case cases[] = {
      {"Echo", R"(["ab", 2])", true, R"("abab")", ""},
      {"Total", R"([[{"quantity":2,"sell_price":1.25,"colour":"red"}]])", true, "2.5", ""},
      {"Total", "[null]", true, "0", ""},
      {"Fail", "[]", false, "name is required", ""},
      {"Refuse", "[]", false, "a name is longer than 200 characters", "name_too_long most=200"},
      {"Crash", "[]", false, "Crash failed", ""},
      {"Infinite", "[]", false, "Infinite: the result holds a number that is not finite", ""},
      {"Nope", "[]", false, "unknown operation: Nope", "bad_call"},
      {"Echo", "{", false, "Echo: the arguments are not a JSON array", "bad_call"},
      {"Total", "[1e400]", false, "Total: number overflow parsing '1e400'", "bad_call"},
      {"Total", std::string(40, '[') + std::string(40, ']'), false,
       "Total: the arguments are nested too deeply", "bad_call"},
  };
  Sample s;
  Bridge bridge = sample_bridge(s);
  for (const auto& c : cases) {
    const CallResult r = bridge.call(c.operation, c.arguments);
    EXPECT_EQ(r.ok, c.ok) << c.operation << c.arguments;
    EXPECT_EQ(r.text, c.text) << c.operation << c.arguments;
    // coded joins the code and its params into one string, such as "name_too_long most=200"; it is
    // empty for a failure that has no code.
    EXPECT_EQ(testing::coded(r.code, r.params), c.code) << c.operation << c.arguments;
  }
}

TEST(Bridge, ArgumentsThatDoNotFitAreRejectedWithoutRunningTheOperation) {
  struct Case {
    const char* operation;
    const char* arguments;
    const char* text;
  };
  // Positions of arguments in the messages count from 1, while "[0]" inside an argument is a JSON
  // array index and counts from 0. The text "1" is not taken for the integer 1, nor "2" for a
  // number.
  const Case cases[] = {
      {"Echo", R"(["ab"])", "Echo takes 2 arguments, got 1"},
      {"Echo", R"(["ab", 1, 2])", "Echo takes 2 arguments, got 3"},
      {"Total", "[]", "Total takes 1 argument, got 0"},
      {"Echo", R"([7, 1])", "Echo: argument 1 (text) does not fit: expected a text, got number"},
      {"Echo", R"(["a", "1"])",
       "Echo: argument 2 (times) does not fit: expected an integer, got string"},
      {"Total", R"([[{"quantity":"2"}]])",
       "Total: argument 1 (lines) does not fit: [0]: quantity: expected a number, got string"},
  };
  Sample s;
  Bridge bridge = sample_bridge(s);
  for (const auto& c : cases) {
    const CallResult r = bridge.call(c.operation, c.arguments);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(testing::coded(r.code, r.params), "bad_call");
  }
  EXPECT_EQ(s.runs, 0);
}

// Every transport sends the same call message and gets the same envelope back.
TEST(Bridge, CallMessagesAreAnsweredWithOneEnvelope) {
  struct Case {
    std::string message;
    const char* envelope;
  };
  // An id comes back only if it was a number: the text "12" makes the message malformed and is
  // left out of the answer. Id 11 is still returned although its operation is missing. Leaving out
  // the arguments is fine for Fail, which takes none, but an object in their place is refused.
  const Case cases[] = {
      {R"({"id":7,"operation":"Echo","arguments":["ab",2]})",
       R"({"id":7,"ok":true,"value":"abab"})"},
      {R"({"operation":"Echo","arguments":["ab",1]})", R"({"ok":true,"value":"ab"})"},
      {R"({"id":8,"operation":"Fail"})", R"({"id":8,"ok":false,"error":"name is required"})"},
      {R"({"id":13,"operation":"Refuse"})",
       R"({"id":13,"ok":false,"error":"a name is longer than 200 characters",)"
       R"("code":"name_too_long","params":{"most":"200"}})"},
      {R"({"id":9,"operation":"Nope","arguments":[]})",
       R"({"id":9,"ok":false,"error":"unknown operation: Nope","code":"bad_call","params":{}})"},
      {R"({"id":10,"operation":"Echo","arguments":{}})",
       R"({"id":10,"ok":false,"error":"Echo: the arguments are not a JSON array",)"
       R"("code":"bad_call","params":{}})"},
      {R"({"id":11,"arguments":[]})",
       R"({"id":11,"ok":false,"error":"malformed bridge message","code":"bad_call","params":{}})"},
      {R"({"id":"12","operation":"Fail"})",
       R"({"ok":false,"error":"malformed bridge message","code":"bad_call","params":{}})"},
      {"[1]", R"({"ok":false,"error":"malformed bridge message","code":"bad_call","params":{}})"},
      {"{", R"({"ok":false,"error":"malformed bridge message","code":"bad_call","params":{}})"},
      {R"({"operation":"Total","arguments":)" + std::string(40, '[') + std::string(40, ']') + "}",
       R"({"ok":false,"error":"the arguments are nested too deeply","code":"bad_call",)"
       R"("params":{}})"},
  };
  Sample s;
  Bridge bridge = sample_bridge(s);
  for (const auto& c : cases) {
    // get() waits for the envelope, so the check holds whether answer calls back at once or from
    // another thread.
    std::promise<std::string> answered;
    bridge.answer(c.message,
                  [&](std::string envelope) { answered.set_value(std::move(envelope)); });
    EXPECT_EQ(answered.get_future().get(), c.envelope) << c.message;
  }
}

TEST(Bridge, ATableRefusesTheSameNameTwice) {
  Sample s;
  OperationTable table;
  table.add(bind_operation("Fail", {}, s, &Sample::Fail));
  EXPECT_THROW(table.add(bind_operation("Fail", {}, s, &Sample::Fail)), std::logic_error);
}

// The first call waits until the second has finished: overlapping calls must not queue
// behind each other, and their answers come in the order they finish.
TEST(Bridge, OverlappingCallsFinishOutOfOrder) {
  std::promise<void> second_done;
  auto second_finished = second_done.get_future().share();
  struct Waiter {
    std::shared_future<void> gate;
    std::string First() {
      // Holds its worker until the gate opens. With a single worker Second would never start, and
      // the wait below would run out.
      gate.wait();
      return "first";
    }
    std::string Second() { return "second"; }
  } waiter{second_finished};
  OperationTable table;
  table.add(bind_operation("First", {}, waiter, &Waiter::First));
  table.add(bind_operation("Second", {}, waiter, &Waiter::Second));
  Bridge bridge(std::move(table));

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> finished;
  auto record = [&](CallResult r) {
    std::lock_guard lock(mutex);
    finished.push_back(r.text);
    changed.notify_all();
  };
  bridge.call_async("First", Json::array(), record);
  bridge.call_async("Second", Json::array(), [&](CallResult r) {
    // The result is recorded before the gate opens. The other way round, First could return and be
    // recorded ahead of it, and the expected order would depend on timing.
    record(std::move(r));
    second_done.set_value();
  });
  std::unique_lock lock(mutex);
  // The predicate is tested before waiting, so answers that came before the lock was taken are not
  // missed.
  ASSERT_TRUE(
      changed.wait_for(lock, std::chrono::seconds(10), [&] { return finished.size() == 2; }));
  EXPECT_EQ(finished, (std::vector<std::string>{R"("second")", R"("first")"}));
}

// A burst of calls waits for the fixed workers instead of starting a thread each, and
// every call settles.
TEST(Bridge, ABurstOfCallsRunsOnTheFixedWorkersAndEverySettles) {
  struct Recorder {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::int64_t Where() {
      // Several workers may be in here together, and std::set does not allow concurrent inserts.
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
      return static_cast<std::int64_t>(threads.size());
    }
  } recorder;
  OperationTable table;
  table.add(bind_operation("Where", {}, recorder, &Recorder::Where));
  constexpr int kCalls = 1000;
  std::mutex mutex;
  std::condition_variable changed;
  int settled = 0;
  {
    // Lives in an inner block so that it is gone before the set of threads is read without its
    // mutex. The mutex, condition and counter used by the callbacks are declared outside and
    // outlive it.
    Bridge bridge(std::move(table));
    for (int i = 0; i < kCalls; ++i) {
      bridge.call_async("Where", Json::array(), [&](const CallResult& r) {
        EXPECT_TRUE(r.ok) << r.text;
        std::lock_guard lock(mutex);
        ++settled;
        changed.notify_all();
      });
    }
    std::unique_lock lock(mutex);
    ASSERT_TRUE(
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return settled == kCalls; }));
  }
  // An upper bound, not an exact count: a quick worker may take many calls while another gets
  // none.
  EXPECT_LE(recorder.threads.size(), Store::kConnections);
}

TEST(Bridge, AppTableAnswersTheProgramOperations) {
  testing::TestStore t;
  App app(std::move(t.store));
  Bridge bridge(app_operations(app));
  ::testing::internal::CaptureStdout();
  const CallResult version = bridge.call("GetVersion", "[]");
  // GetVersion prints a line as well as returning the version, so the capture has to start before
  // the call.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Version: " + std::string(kVersion) + "\n");
  EXPECT_EQ(version.text, "\"" + std::string(kVersion) + "\"");
  // Before the window exists there is nothing to toggle, and nothing fails.
  EXPECT_EQ(bridge.call("ToggleFullscreen", "[]").text, "null");
  EXPECT_EQ(bridge.call("IsFullscreen", "[]").text, "false");
  EXPECT_EQ(bridge.call("GetVersion", "[1]").text, "GetVersion takes 0 arguments, got 1");
}

}  // namespace
}  // namespace tallyforge

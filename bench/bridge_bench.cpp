// What a bridge call costs on top of the operation, and what the connection pool saves:
// opening a connection derives the key from the passphrase.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "bridge/app_operations.hpp"
#include "bridge/bridge.hpp"
#include "ratio_reporter.hpp"
#include "startup/startup.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge::bench {
namespace {

// Members are destroyed in reverse order, so the app goes before the folder that holds its store.
struct Fixture {
  testing::TempDir dir;
  std::unique_ptr<App> app;
  Fixture() {
    Settings settings;
    settings.passphrase = "benchmark passphrase";
    app = std::make_unique<App>(open_store(dir / "Database.db", settings, dir / "config"));
  }
};

// Built on the first call and then shared. Each benchmark calls it before its loop, so opening the
// store is not timed.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_OperationDirect(benchmark::State& state) {
  App& app = *fixture().app;
  for (auto _ : state) benchmark::DoNotOptimize(app.IsFullscreen());
}
BENCHMARK(BM_OperationDirect);

void BM_BridgeDispatch(benchmark::State& state) {
  Bridge bridge(app_operations(*fixture().app));
  for (auto _ : state) benchmark::DoNotOptimize(bridge.call("IsFullscreen", "[]"));
}
BENCHMARK(BM_BridgeDispatch);

// The whole trip of a page call: hand-off to a worker thread and the answer back.
void BM_BridgeDispatchOnWorker(benchmark::State& state) {
  Bridge bridge(app_operations(*fixture().app));
  std::mutex mutex;
  std::condition_variable done;
  for (auto _ : state) {
    bool finished = false;
    bridge.call_async("IsFullscreen", Json::array(), [&](CallResult) {
      // The flag is set and the signal sent under the lock, so the waiting thread cannot end the
      // iteration, and with it the life of `finished`, in between.
      std::lock_guard lock(mutex);
      finished = true;
      done.notify_one();
    });
    std::unique_lock lock(mutex);
    // The predicate covers an answer that arrives before the wait begins; a bare wait would then
    // miss the signal and hang.
    done.wait(lock, [&] { return finished; });
  }
}
BENCHMARK(BM_BridgeDispatchOnWorker);

void BM_ReadOnPooledConnection(benchmark::State& state) {
  Store& store = fixture().app->store();
  for (auto _ : state) {
    // Taken inside the loop, so each read pays for getting a connection. The statement is declared
    // after it and therefore destroyed first.
    auto c = store.connect();
    auto s = c->prepare("SELECT COUNT(*) FROM products");
    s.step();
    benchmark::DoNotOptimize(s.int64(0));
  }
}
BENCHMARK(BM_ReadOnPooledConnection);

void BM_ReadOnNewConnection(benchmark::State& state) {
  const auto file = fixture().dir / "Database.db";
  for (auto _ : state) {
    // Opens the file directly, past the store's pool. The passphrase must match the one Fixture
    // created the store with.
    auto c = Connection::open(file, "benchmark passphrase");
    auto s = c->prepare("SELECT COUNT(*) FROM products");
    s.step();
    benchmark::DoNotOptimize(s.int64(0));
  }
}
BENCHMARK(BM_ReadOnNewConnection)->Unit(benchmark::kMillisecond);

// 100 reads at once through the bridge's workers: the pool should open a few
// connections, not one per read.
void BM_BurstOf100OverlappingReads(benchmark::State& state) {
  // A store of its own, so that connections opened by the other benchmarks cannot serve these
  // reads and hide the cost.
  testing::TempDir dir;
  Settings settings;
  settings.passphrase = "benchmark passphrase";
  auto store = open_store(dir / "Database.db", settings, dir / "config");
  // Counted after open_store, which leaves out whatever opening the store itself needed.
  const auto before = store->connections_opened();
  for (auto _ : state) {
    WorkerPool workers(Store::kConnections);
    for (int i = 0; i < 100; ++i) {
      workers.submit([&] {
        auto c = store->connect();
        auto s = c->prepare("SELECT COUNT(*) FROM products");
        s.step();
      });
    }
  }
  // An average per burst over one store that lives through all of them: 4 connections opened in 5
  // bursts show as 0.8.
  state.counters["key_derivations"] = static_cast<double>(store->connections_opened() - before) /
                                      static_cast<double>(state.iterations());
}
BENCHMARK(BM_BurstOf100OverlappingReads)->Unit(benchmark::kMillisecond)->Iterations(5);

// Runs during static initialisation, before main reads the list. The names must equal the
// reporter's run names exactly, since main drops a pair it cannot find without a message.
const bool registered = [] {
  register_ratio({"bridge dispatch / direct call", "BM_BridgeDispatch", "BM_OperationDirect"});
  register_ratio(
      {"call on a worker thread / direct call", "BM_BridgeDispatchOnWorker", "BM_OperationDirect"});
  register_ratio({"read on a new connection / read on a pooled one", "BM_ReadOnNewConnection",
                  "BM_ReadOnPooledConnection"});
  return true;
}();

}  // namespace
}  // namespace tallyforge::bench

// Tills selling at once through the bridge's workers, as the page calls: each till
// sends a sale and waits for its answer before the next. Reports the key derivations
// (connections opened), the process's CPU time and the latency of a sale.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bridge/app_operations.hpp"
#include "bridge/bridge.hpp"
#include "ratio_reporter.hpp"
#include "shop_store.hpp"
#include "startup/startup.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge::bench {
namespace {

// Also sets the sample size for the percentiles: 2 tills give 400 latencies, 8 tills give 1,600.
constexpr int kSalesPerTill = 200;

// User plus system time of the whole process, all its threads together, so the tills' own threads
// count as well as the bridge's workers.
double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Sends one call and waits for its answer, as a page does with a promise.
CallResult call_and_wait(Bridge& bridge, const std::string& name, const Json& arguments) {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<CallResult> answer;
  // The callback refers to this function's locals, which works because the function does not
  // return before the answer is in. Signalling under the lock keeps `done` alive until notify_one
  // has returned.
  bridge.call_async(name, arguments, [&](CallResult r) {
    std::lock_guard lock(mutex);
    answer = std::move(r);
    done.notify_one();
  });
  std::unique_lock lock(mutex);
  // If the answer came first, the predicate is already true and there is no wait.
  done.wait(lock, [&] { return answer.has_value(); });
  return *answer;
}

// Every run builds a new store, so no run inherits the sales of another. The run's own time
// includes that setup; the counters cover only the selling, and the registered ratios use the
// counters.
void BM_TillsSellingAtOnce(benchmark::State& state) {
  const int tills = static_cast<int>(state.range(0));
  for (auto _ : state) {
    testing::TempDir dir;
    Settings settings;
    settings.passphrase = "benchmark passphrase";
    App app(open_store(dir / "Database.db", settings, dir / "config"));
    // Done before the bridge exists and before the first sale, so every sale of a kept_sums:0 run
    // goes without the sums.
    if (state.range(1) == 0) drop_kept_sums(app);
    Bridge bridge(app_operations(app));
    // The stock is far above what can be sold: 8 tills at 200 sales of one unit take 1,600 of
    // 1,000,000.
    const Json milk = Json::parse(
        R"([{"name":"Milk","barcodes":["6130000000002"],"track_stock":true,"stock_qty":1e6,
             "cost_price":60,"sell_price":80}])");
    const auto product = Json::parse(call_and_wait(bridge, "SaveProduct", milk).text);
    // The arguments of one ProcessSale call: a list holding one line, then 0. The tills share this
    // value and only read it.
    const Json sale = Json::array({Json::array({Json{{"product_id", product["id"]},
                                                     {"name", "Milk"},
                                                     {"quantity", 1},
                                                     {"cost_price", 60},
                                                     {"sell_price", 80}}}),
                                   0});

    // Both starting values are read after the product is saved, which keeps setup out of the
    // differences.
    const auto opened_before = app.store().connections_opened();
    const double cpu_before = cpu_seconds();
    // Sized before the threads start and not resized later, so each till can append to its own
    // inner vector without a lock.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(tills));
    std::vector<std::thread> threads;
    int failures = 0;
    std::mutex failures_mutex;
    for (int t = 0; t < tills; ++t) {
      // The till number is captured by value because the loop goes on changing `t`; the rest is by
      // reference and outlives the threads, which are joined below.
      threads.emplace_back([&, t] {
        for (int i = 0; i < kSalesPerTill; ++i) {
          const auto start = std::chrono::steady_clock::now();
          const CallResult r = call_and_wait(bridge, "ProcessSale", sale);
          const std::chrono::duration<double, std::milli> took =
              std::chrono::steady_clock::now() - start;
          latencies[static_cast<std::size_t>(t)].push_back(took.count());
          // A failed sale is counted here, but its latency stays among the samples.
          if (!r.ok) {
            std::lock_guard lock(failures_mutex);
            ++failures;
          }
        }
      });
    }
    // After the joins no thread writes any more, so latencies and failures can be read without
    // locks.
    for (auto& thread : threads) thread.join();

    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    // Takes the sample at the rank rounded down, without interpolating. With 400 sorted samples,
    // p99 is 0.99 * 399 = 395.01, so index 395; p50 is index 199.
    const auto percentile = [&](double p) {
      return all[static_cast<std::size_t>(p * static_cast<double>(all.size() - 1))];
    };
    state.counters["key_derivations"] =
        static_cast<double>(app.store().connections_opened() - opened_before);
    state.counters["cpu_s"] = cpu_seconds() - cpu_before;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["failed"] = failures;
  }
}
// Four runs, each till count with and without the sums. Real time is used because the work happens
// on other threads, and it also adds "/real_time" to the run names.
BENCHMARK(BM_TillsSellingAtOnce)
    ->ArgNames({"tills", "kept_sums"})
    ->ArgsProduct({{2, 8}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Registers four ratios, p50 and p99 for each till count. The names repeat the argument names,
// iteration count and time suffix set above, so a change there must be made here too. Naming a
// counter makes main compare that counter and not the run's time.
const bool registered = [] {
  for (const char* tills : {"2", "8"}) {
    const std::string run = std::string("BM_TillsSellingAtOnce/tills:") + tills + "/kept_sums:";
    for (const char* counter : {"p50_ms", "p99_ms"}) {
      register_ratio(
          {std::string("sale ") + counter + ", " + tills + " tills / without the kept sums",
           run + "1/iterations:1/real_time", run + "0/iterations:1/real_time", counter});
    }
  }
  return true;
}();

}  // namespace
}  // namespace tallyforge::bench

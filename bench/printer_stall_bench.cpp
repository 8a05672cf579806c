// A sale through the bridge, as the page makes it, while eight receipts are stuck on a
// printer that never reads (a FIFO whose reader does not read: a USB printer out of
// paper), beside the same sale with the printer idle. The printer's calls run on a lane of
// their own, so the ratio stays near 1; were they on the workers, the sale would wait out
// the printer's time limit.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "bridge/app_operations.hpp"
#include "bridge/bridge.hpp"
#include "ratio_reporter.hpp"
#include "startup/startup.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge::bench {
namespace {

// Sends one call and waits for its answer, as a page does with a promise.
CallResult call_and_wait(Bridge& bridge, const std::string& name, const Json& arguments) {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<CallResult> answer;
  bridge.call_async(name, arguments, [&](CallResult r) {
    std::lock_guard lock(mutex);
    answer = std::move(r);
    done.notify_one();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return answer.has_value(); });
  return *answer;
}

// A store and its whole bridge, the receipt printer's operations included, whose receipts
// go to a FIFO that is read only once `reading` says so.
struct Till {
  testing::TempDir dir;
  std::unique_ptr<App> app;
  // A limit beyond the benchmark's run: the receipts stay stuck until the reader goes.
  printing::ReceiptPrinter printer{dir / "config", std::chrono::hours(1)};
  ScaleLabelSettings labels{dir / "config"};
  StockSettings stock{dir / "config"};
  std::unique_ptr<Bridge> bridge;
  int reader = -1;

  Till() {
    Settings settings;
    settings.passphrase = "benchmark passphrase";
    app = std::make_unique<App>(open_store(dir / "Database.db", settings, dir / "config"));
    bridge = std::make_unique<Bridge>(app_operations(*app, printer, labels, stock));
    const auto fifo = dir / "printer";
    ::mkfifo(fifo.c_str(), 0600);
    reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    printer.SavePrinterSettings({.receipt_printer = fifo.string()});
  }
  ~Till() {
    // The stuck receipts fail at once, and the bridge's lanes can be joined.
    ::close(reader);
    bridge.reset();
  }

  void sell() {
    const CallResult sold = call_and_wait(
        *bridge, "ProcessSale",
        Json::parse(R"([[{"product_id": -1, "name": "Custom", "quantity": 1, "cost_price": 0,)"
                    R"( "sell_price": 200}], 0])"));
    if (!sold.ok) throw std::runtime_error(sold.text);
  }

  // Eight receipts longer than the FIFO holds; waits until the first has filled it.
  void stall_the_printer() {
    // 576 by 2000 dots of stripes: 144,000 bytes of 0x55, whose base64 is all Vs.
    const Json image = {{"width", 576}, {"height", 2000}, {"data", std::string(192000, 'V')}};
    for (int i = 0; i < 8; ++i) {
      bridge->call_async("PrintImage",
                         Json::array({image, {{"cut", true}, {"open_drawer", false}}}),
                         [](const CallResult&) {});
    }
    pollfd written{reader, POLLIN, 0};
    ::poll(&written, 1, -1);
  }
};

void BM_SaleBesideAnIdlePrinter(benchmark::State& state) {
  Till till;
  for (auto _ : state) till.sell();
}
BENCHMARK(BM_SaleBesideAnIdlePrinter)->Unit(benchmark::kMillisecond);

void BM_SaleWithEightReceiptsStuck(benchmark::State& state) {
  Till till;
  till.stall_the_printer();
  for (auto _ : state) till.sell();
}
BENCHMARK(BM_SaleWithEightReceiptsStuck)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  register_ratio({"sale with eight receipts stuck on the printer / beside an idle printer",
                  "BM_SaleWithEightReceiptsStuck", "BM_SaleBesideAnIdlePrinter"});
  return true;
}();

}  // namespace
}  // namespace tallyforge::bench

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/app.hpp"
#include "bridge/app_operations.hpp"
#include "bridge/bridge.hpp"
#include "support/test_store.hpp"

namespace tallyforge::testing {

// A printer that stops taking bytes fails the job after this, not after the program's 15 s.
inline constexpr std::chrono::milliseconds kTestPrintLimit{1000};

// A refusal's code and the values its message names, as "name_too_long most=200"; empty
// for a failure without a code (the store's, say).
inline std::string coded(const std::string& code, const RefusalParams& params) {
  std::string out = code;
  for (const auto& [name, value] : params) out += " " + name + "=" + value;
  return out;
}

inline std::string coded(const std::exception& e) {
  const auto* refusal = dynamic_cast<const RefusalError*>(&e);
  return refusal == nullptr ? "" : coded(refusal->refusal().code, refusal->refusal().params);
}

// An App on a fresh store with an empty catalogue, a receipt printer, scale label layouts
// and the default minimum stock, whose settings are in the test's own config folder, their
// bridge, and raw SQL access for arranging rows that the operations cannot write (dates in
// the past, say).
class AppTest : public ::testing::Test {
 protected:
  AppTest()
      : app_(std::make_unique<App>(std::move(store_.store))),
        printer_(config_dir(), kTestPrintLimit),
        scale_labels_(config_dir()),
        stock_settings_(config_dir()),
        bridge_(app_operations(*app_, printer_, scale_labels_, stock_settings_)) {}

  App& app() { return *app_; }
  Bridge& bridge() { return bridge_; }
  std::filesystem::path config_dir() const { return store_.dir / "config"; }

  void sql(const std::string& statement) { app_->store().connect()->exec(statement.c_str()); }

  // Caps the store at the pages it has now, on the connection every write goes through,
  // so that the next write that needs room fails as on a full disk.
  void fill_the_disk() { set_max_pages(static_cast<long>(number("PRAGMA page_count"))); }
  void free_the_disk() { set_max_pages(1073741823); }

  double number(const std::string& query) {
    auto c = app_->store().connect();
    auto s = c->prepare(query);
    return s.step() ? s.real(0) : -1;
  }

  std::string text(const std::string& query) {
    auto c = app_->store().connect();
    auto s = c->prepare(query);
    return s.step() ? s.text(0) : "<no row>";
  }

  void set_max_pages(long pages) {
    const std::string pragma = "PRAGMA max_page_count = " + std::to_string(pages);
    app_->store().write([&](Connection& c) { c.exec(pragma.c_str()); });
  }

  Product product(const std::string& name, std::vector<std::string> codes, double cost = 60,
                  double sell = 80) {
    Product p{.name = name, .cost_price = cost, .sell_price = sell};
    p.barcodes = std::move(codes);
    return p;
  }

  std::string call(const std::string& operation, const std::string& arguments) {
    const CallResult r = bridge_.call(operation, arguments);
    return (r.ok ? "" : "error: ") + r.text;
  }

  // The code and params that the call's refusal carries across the bridge (see coded).
  std::string refusal(const std::string& operation, const std::string& arguments) {
    const CallResult r = bridge_.call(operation, arguments);
    return coded(r.code, r.params);
  }

 private:
  TestStore store_;
  std::unique_ptr<App> app_;
  printing::ReceiptPrinter printer_;
  ScaleLabelSettings scale_labels_;
  StockSettings stock_settings_;
  Bridge bridge_;
};

}  // namespace tallyforge::testing

// The process selling is killed with SIGKILL at random moments, again and again: after
// each kill the store opens whole and holds every sale whose call had returned. The next
// run first sends again the sale that was on its way, with the same id, as the page does
// with its kept cart: whether or not the killed run had committed it, it is held once.
// TALLYFORGE_KILL_ROUNDS sets the number of kills (`make stress` runs many).

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>

#include "support/numbered_sales.hpp"
#include "support/process.hpp"

namespace tallyforge {
namespace {

using namespace std::chrono_literals;

int rounds() {
  const char* value = std::getenv("TALLYFORGE_KILL_ROUNDS");
  return value != nullptr ? std::atoi(value) : 6;
}

TEST(KillLoop, EverySaleWhoseCallReturnedOutlivesKill9) {
  testing::TempDir dir;
  const auto file = dir / "Database.db";
  std::mt19937 random(13);
  std::set<int> returned;
  std::set<int> attempted;
  int next = 1;
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE(round);
    const auto output = dir / ("round" + std::to_string(round));
    std::filesystem::create_directories(output);
    {
      testing::Process seller({SALE_LOOP_EXE, file.string(), std::to_string(next)}, {}, dir.path(),
                              output);
      ASSERT_TRUE(seller.wait_for_output("ready\n", 60s)) << seller.err();
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 400)(random)));
      ::kill(seller.pid(), SIGKILL);
      seller.wait(30s);
      std::istringstream lines(seller.out());
      std::string line;
      int last = next - 1;
      while (std::getline(lines, line)) {
        if (line == "ready") continue;
        last = std::stoi(line);
        returned.insert(last);
      }
      for (int n = next; n <= last + 1; ++n) attempted.insert(n);
      next = last + 1;
    }
    testing::expect_whole_sales(file, returned, attempted);
  }
  EXPECT_GT(returned.size(), 0U);
}

}  // namespace
}  // namespace tallyforge

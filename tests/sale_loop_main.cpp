// Sells numbered sales into a store until it is killed, writing each sale's number on
// standard output once its call has returned. Driven by the kill -9 loop.
//
//   sale_loop STORE_FILE FIRST_NUMBER

#include <cstdio>
#include <cstdlib>

#include "startup/startup.hpp"
#include "support/numbered_sales.hpp"

int main(int argc, char** argv) {
  using namespace tallyforge;
  if (argc != 3) return 2;
  const std::filesystem::path file = argv[1];
  Settings settings;
  settings.passphrase = tallyforge::testing::kTestPassphrase;
  App app(open_store(file, settings, file.parent_path() / "config"));
  std::int64_t milk = 0;
  try {
    milk = app.GetProductByBarcode("6130000000002").id;
  } catch (const std::exception&) {
    milk = tallyforge::testing::add_milk(app);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (int n = std::atoi(argv[2]);; ++n) {
    tallyforge::testing::sell_numbered(app, milk, n);
    std::printf("%d\n", n);
    std::fflush(stdout);
  }
}

// Receipt bytes read back as a printer would: the image, the bands, the cut, the drawer.

#include "printing/escpos.hpp"

#include <gtest/gtest.h>

#include <random>

#include "support/escpos_reader.hpp"

namespace tallyforge {
namespace {

// The seed comes from the size, so a failing case can be run again with the same bits: 384 by 300
// seeds 384 * 31 + 300 = 12204.
printing::Raster random_raster(int width, int height) {
  printing::Raster raster{width, height, {}};
  std::mt19937 random(static_cast<unsigned>(width * 31 + height));
  raster.bits.resize(static_cast<std::size_t>(raster.row_bytes() * height));
  for (auto& byte : raster.bits) byte = static_cast<std::uint8_t>(random());
  return raster;
}

TEST(Escpos, ReceiptsReadBackAsTheImageWithCutAndDrawerAsAsked) {
  struct Case {
    const char* name;
    int width;
    int height;
    printing::ReceiptJob job;
    int bands;
  };
  // The band counts fit bands of 128 rows with a shorter last one: 300 rows make 128 + 128 + 44,
  // and 1200 rows make nine full bands and one of 48.
  const Case cases[] = {
      {"58 mm, cash sale", 384, 300, {.cut = true, .open_drawer = true}, 3},
      {"80 mm, debt sale", 576, 128, {.cut = true, .open_drawer = false}, 1},
      {"a 40-line receipt", 576, 40 * 30, {.cut = true, .open_drawer = false}, 10},
      {"no cutter, odd width", 500, 7, {.cut = false, .open_drawer = false}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto raster = random_raster(c.width, c.height);
    const auto printed = testing::read_escpos(printing::receipt_bytes(raster, c.job));
    EXPECT_TRUE(printed.initialised);
    // Rounded up to whole bytes: 500 dots take 507 / 8 = 63 bytes, whose last 4 bits lie past the
    // width and must still come back unchanged.
    EXPECT_EQ(printed.row_bytes, (c.width + 7) / 8);
    EXPECT_EQ(printed.height, c.height);
    EXPECT_EQ(printed.bands, c.bands);
    EXPECT_EQ(printed.bits, raster.bits);
    EXPECT_EQ(printed.cut, c.job.cut);
    EXPECT_EQ(printed.drawer_pulses, c.job.open_drawer ? 1 : 0);
    EXPECT_EQ(printed.drawer_before_image, c.job.open_drawer);
  }
}

TEST(Escpos, RastersThatCannotBeAReceiptAreRefused) {
  // The buffers fit their sizes (900 dots need 113 bytes a row, 384 need 48) except in the last
  // case, where 95 bytes are one short of 48 * 2.
  const printing::Raster cases[] = {
      {0, 10, {}},
      {900, 1, std::vector<std::uint8_t>(113)},
      {384, 0, {}},
      {384, 20000, std::vector<std::uint8_t>(48 * 20000)},
      {384, 2, std::vector<std::uint8_t>(95)},
  };
  for (const auto& raster : cases) {
    EXPECT_THROW(printing::receipt_bytes(raster, {}), std::invalid_argument)
        << raster.width << "x" << raster.height;
  }
}

}  // namespace
}  // namespace tallyforge

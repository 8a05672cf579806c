/*
 * Fills an empty products table from a CSV catalogue, and lists the built-in catalogue's products
 * by the same row rules. Seeding checks that the table is empty, reads past the header and inserts
 * the rows in one transaction, so a row that fails leaves nothing of the earlier ones behind. The
 * failures caught on the way are logged and end the seeding without telling the caller.
 */
#include "seed/seed.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <span>

#include "embedded/embedded_file.hpp"
#include "log.hpp"
#include "seed/csv_reader.hpp"
#include "store/transaction.hpp"
#include "text/trim.hpp"

namespace tallyforge {
namespace embedded {
std::span<const EmbeddedFile> seed_catalogue_files();
}

namespace {

// A decimal number, or 0 for anything that is not one (a decimal comma included).
double price(std::string_view text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes a minus sign but no plus.
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must be used up: "12,50" stops at the comma with 12 read, and so gives 0.
  return (ec == std::errc{} && ptr == end) ? value : 0;
}

// "1", or "true" in any letter case.
bool flag(const std::vector<std::string>& fields, std::size_t index) {
  if (index >= fields.size()) return false;
  std::string text(trim(fields[index]));
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text == "1" || text == "true";
}

// A line's name and codes (separated by '-'), or none for a line seeding passes over:
// fewer than four fields, no name or no code.
std::optional<SeedProduct> seed_product(const std::vector<std::string>& fields) {
  // Fields 0 to 3 are the codes, the name, the cost price and the selling price; insert_products
  // reads 2 and 3 without a check of its own, relying on this one. Fields 4 (quick sell) and 5
  // (weighable) may be missing, which flag reads as false.
  if (fields.size() < 4) return std::nullopt;
  SeedProduct row{.name = std::string(trim(fields[1]))};
  const std::string_view codes = trim(fields[0]);
  if (codes.empty() || row.name.empty()) return std::nullopt;
  for (std::size_t start = 0;;) {
    const std::size_t dash = codes.find('-', start);
    // Without a further dash the length is larger than what is left, and substr cuts it to the
    // rest. "12--34" gives 12 and 34; "-" alone gives a product with no codes.
    const std::string_view piece = trim(codes.substr(start, dash - start));
    if (!piece.empty()) row.codes.emplace_back(piece);
    if (dash == std::string_view::npos) return row;
    start = dash + 1;
  }
}

void log_error(const char* message, const std::exception& e) {
  log_line(std::string(message) + " " + e.what());
}

// Carries the log message of the failed step to seed_database. The error is a copy, because the
// text of what() belongs to the exception being handled.
struct SeedFailure {
  const char* message;
  std::string error;
};

void insert_products(Connection& c, CsvReader& reader) {
  auto product = c.prepare(
      "INSERT INTO products (name, cost_price, sell_price, track_stock, stock_qty, is_weighable) "
      "VALUES (?, ?, ?, 0, 0, ?)");
  // A barcode that the table refuses as a duplicate is passed over without an error, and its
  // product stays.
  auto barcode = c.prepare("INSERT OR IGNORE INTO barcodes (barcode, product_id) VALUES (?, ?)");
  auto tile = c.prepare("INSERT INTO quick_sell_items (product_id, sort_order) VALUES (?, ?)");
  std::int64_t tiles = 0;
  std::vector<std::string> fields;
  for (;;) {
    try {
      if (!reader.next(fields)) return;
    } catch (const CsvError& e) {
      throw SeedFailure{"Error reading CSV record:", e.what()};
    }
    const auto row = seed_product(fields);
    if (!row) continue;

    std::int64_t id = 0;
    try {
      // The statements are prepared once for all rows, so each must be reset before it is bound
      // again.
      product.reset();
      product.bind(row->name, price(trim(fields[2])), price(trim(fields[3])), flag(fields, 5))
          .run();
      // Read before the barcode and tile inserts, which could replace it with ids of their own.
      id = c.last_insert_id();
    } catch (const std::exception& e) {
      throw SeedFailure{"Error inserting product during seeding:", e.what()};
    }
    try {
      for (const auto& code : row->codes) {
        barcode.reset();
        barcode.bind(code, id).run();
      }
    } catch (const std::exception& e) {
      throw SeedFailure{"Error inserting barcode during seeding:", e.what()};
    }
    if (flag(fields, 4)) {
      try {
        tile.reset();
        tile.bind(id, tiles).run();
        // Counts only the rows that get a tile, so sort_order runs 0, 1, 2 in catalogue order
        // whatever rows lie between.
        ++tiles;
      } catch (const std::exception& e) {
        throw SeedFailure{"Error inserting quick sell item during seeding:", e.what()};
      }
    }
  }
}

}  // namespace

std::string_view builtin_catalogue() { return embedded::seed_catalogue_files().front().bytes; }

// Unlike seed_database, this lets a CsvError reach the caller.
std::vector<SeedProduct> builtin_products() {
  CsvReader reader(builtin_catalogue());
  std::vector<std::string> fields;
  reader.next(fields);  // the header
  std::vector<SeedProduct> products;
  while (reader.next(fields)) {
    if (auto row = seed_product(fields)) products.push_back(std::move(*row));
  }
  return products;
}

void seed_database(Store& store, std::string_view catalogue_csv) {
  auto c = store.connect();
  try {
    auto count = c->prepare("SELECT COUNT(*) FROM products");
    // One product is enough to leave the database alone, so a repeated call does not add the
    // catalogue twice.
    if (count.step() && count.int64(0) > 0) return;
  } catch (const std::exception& e) {
    log_error("Error checking products count for seeding:", e);
    return;
  }

  CsvReader reader(catalogue_csv);
  std::vector<std::string> header;
  try {
    if (!reader.next(header)) throw CsvError("EOF");
  } catch (const CsvError& e) {
    log_error("Error reading CSV header:", e);
    return;
  }

  // An optional, so that a failed start is caught in its own block while the transaction lives on
  // past it, until the commit or an early return.
  std::optional<Transaction> tx;
  try {
    tx.emplace(*c);
  } catch (const std::exception& e) {
    log_error("Error starting transaction for seeding:", e);
    return;
  }
  try {
    insert_products(*c, reader);
  } catch (const SeedFailure& failure) {
    log_line(std::string(failure.message) + " " + failure.error);
    return;  // the transaction rolls back on the way out
  }
  try {
    tx->commit();
  } catch (const std::exception& e) {
    log_error("Error committing seeding transaction:", e);
    return;
  }
  log_line("Database successfully seeded with products from prodacts.csv");
}

}  // namespace tallyforge

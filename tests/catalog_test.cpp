/*
 * Exercises the product operations on a store: saving, looking up by code, packs, quick-sell
 * tiles, deletion and stock. Calls go straight to the App where C++ values matter, and through the
 * bridge as JSON where null, an absent field or the text of a refusal matters. SQL on the tables
 * then shows what was really written, above all that a refused save or delete left nothing behind.
 * Many checks use literal ids, which hold because ids in a new store start at 1 and follow the
 * order of the saves. The last test opens two Apps on one file to mix a sale into an edit.
 */
#include "app/operation_error.hpp"
#include "support/app_fixture.hpp"

namespace tallyforge {
namespace {

class Catalog : public testing::AppTest {};

// Turns absent barcodes into an empty list, so a comparison through it cannot tell the two apart;
// the JSON checks do that.
std::vector<std::string> codes_of(const Product& p) {
  return p.barcodes ? *p.barcodes : std::vector<std::string>{};
}

TEST_F(Catalog, EmptyCatalogueIsNullAndAProductWithoutCodesHasNullBarcodes) {
  // An empty catalogue is null, whereas GetProducts answers an empty list of ids with [].
  EXPECT_EQ(call("GetCatalog", "[]"), "null");
  // Inserted by SQL because SaveProduct refuses a product without a barcode. It has no tile, which
  // reads back as sort_order -1.
  sql("INSERT INTO products (name, cost_price, sell_price) VALUES ('orphan', 1, 2)");
  EXPECT_EQ(
      call("GetCatalog", "[]"),
      R"([{"id":1,"name":"orphan","cost_price":1,"sell_price":2,"barcodes":null,"packs":null,)"
      R"("track_stock":false,)"
      R"("stock_qty":0,"in_quick_sell":false,"is_weighable":false,"min_stock":null,"sort_order":-1}])");
}

TEST_F(Catalog, SavedProductsReadBackWithAllTheirCodesInStoredOrder) {
  // The codes are deliberately not in sorted order, so reading them back sorted would fail. The
  // leading zero of the second would be lost if codes were kept as numbers.
  const Product milk = app().SaveProduct(product("حليب", {"6130000000002", "0613000000001"}));
  EXPECT_EQ(milk.id, 1);
  Product tea = product("Tea", {"6130000000019"});
  tea.track_stock = true;
  tea.stock_qty = 12.5;
  tea.is_weighable = true;
  tea.in_quick_sell = true;
  tea.sort_order = 99;  // handed back as it came
  const Product saved_tea = app().SaveProduct(tea);
  EXPECT_EQ(saved_tea.sort_order, 99);

  const auto catalog = app().GetCatalog();
  ASSERT_TRUE(catalog);
  ASSERT_EQ(catalog->size(), 2U);
  EXPECT_EQ(codes_of((*catalog)[0]), (std::vector<std::string>{"6130000000002", "0613000000001"}));
  const Product& read = (*catalog)[1];
  EXPECT_TRUE(read.track_stock && read.is_weighable && read.in_quick_sell);
  EXPECT_EQ(read.stock_qty, 12.5);
  // The 99 sent with the save was not stored: tea is the first product in the panel and got
  // position 0.
  EXPECT_EQ(read.sort_order, 0);

  const Product found = app().GetProductByBarcode("0613000000001");
  EXPECT_EQ(found.name, "حليب");
  EXPECT_EQ(codes_of(found), (std::vector<std::string>{"6130000000002", "0613000000001"}));

  // Some of the catalogue: the same products, in id order, an id of none left out.
  EXPECT_EQ(call("GetProducts", "[[2, 7, 1]]"), to_json_text(*catalog));
  // The answer to a single id is still an array.
  EXPECT_EQ(call("GetProducts", "[[2]]"), "[" + to_json_text((*catalog)[1]) + "]");
  EXPECT_EQ(call("GetProducts", "[[]]"), "[]");
}

// Makes packs comparable with ==, as pairs of code and units, in the order they were read. Absent
// packs become an empty list.
std::vector<std::pair<std::string, std::int64_t>> packs_of(const Product& p) {
  std::vector<std::pair<std::string, std::int64_t>> packs;
  for (const auto& pack : p.packs.value_or(std::vector<Pack>{})) {
    packs.emplace_back(pack.barcode, pack.quantity);
  }
  return packs;
}

TEST_F(Catalog, PacksAreFoundByTheirCodeAndKeptBySavesThatDoNotSendThem) {
  Product water = product("Water 1.5 L", {"6130000000002"});
  water.packs = {{"6130000000019", 6}, {"6130000000026", 24}};
  water = app().SaveProduct(water);
  const std::vector<std::pair<std::string, std::int64_t>> both{{"6130000000019", 6},
                                                               {"6130000000026", 24}};
  EXPECT_EQ(packs_of(water), both);

  const Product by_case = app().GetProductByBarcode("6130000000026");
  // A pack's code leads to the product it holds, with all its packs. The code scanned does not
  // show up among the unit barcodes, so the caller finds the quantity by matching it against the
  // packs.
  EXPECT_EQ(by_case.id, water.id);
  EXPECT_EQ(codes_of(by_case), std::vector<std::string>{"6130000000002"});
  EXPECT_EQ(packs_of(by_case), both);
  EXPECT_EQ(packs_of(app().GetCatalog()->front()), both);

  // A caller that knows nothing of packs changes the unit codes and keeps the packs.
  const std::string older = R"([{"id":)" + std::to_string(water.id) +
                            R"(,"name":"Water","cost_price":20,"sell_price":30,)"
                            R"("barcodes":["6130000000033"]}])";
  // The JSON has no "packs" key, which means "leave them as they are". This differs from sending
  // an empty list, as is done further down.
  ASSERT_EQ(bridge().call("SaveProduct", older).ok, true);
  const Product kept = app().GetProductByBarcode("6130000000019");
  EXPECT_EQ(codes_of(kept), std::vector<std::string>{"6130000000033"});
  EXPECT_EQ(packs_of(kept), both);

  // An empty list takes them off; the code is free again.
  Product none = kept;
  none.packs = std::vector<Pack>{};
  // Once the packs are gone the field is absent in the answer, not an empty list.
  EXPECT_FALSE(app().SaveProduct(none).packs.has_value());
  EXPECT_EQ(call("GetProductByBarcode", R"(["6130000000019"])"), "error: product not found");
}

TEST_F(Catalog, PacksThatCannotBeAreRefusedAndNothingIsWritten) {
  Product water = product("Water", {"6130000000002"});
  water.packs = {{"6130000000019", 6}};
  water = app().SaveProduct(water);
  app().SaveProduct(product("Juice", {"6130000000040"}));
  struct Case {
    const char* name;
    std::vector<std::string> codes;
    std::optional<std::vector<Pack>> packs;
    std::string error;
    std::string code;
  };
  // 1 and 10000 lie just outside the allowed 2 to 9999. A code repeated within one save is caught
  // by the table's UNIQUE constraint and so has no refusal code. In the last case the packs are
  // not sent and therefore kept, so 6130000000019 would be both a pack and a unit code.
  const Case cases[] = {
      {"one unit",
       {"6130000000002"},
       {{{"6130000000057", 1}}},
       "pack '6130000000057' must hold from 2 to 9999 units",
       "pack_quantity_out_of_range barcode=6130000000057 most=9999"},
      {"too many",
       {"6130000000002"},
       {{{"6130000000057", 10000}}},
       "pack '6130000000057' must hold from 2 to 9999 units",
       "pack_quantity_out_of_range barcode=6130000000057 most=9999"},
      {"no code",
       {"6130000000002"},
       {{{"", 6}}},
       "a pack must have a barcode",
       "pack_barcode_required"},
      {"a unit code again",
       {"6130000000002"},
       {{{"6130000000002", 6}}},
       "UNIQUE constraint failed: barcodes.barcode",
       ""},
      {"another product's code",
       {"6130000000002"},
       {{{"6130000000040", 6}}},
       "barcode '6130000000040' is already assigned to another product",
       "barcode_taken barcode=6130000000040"},
      {"a kept pack as a unit code",
       {"6130000000019"},
       std::nullopt,
       "barcode '6130000000019' is a pack of this product",
       "barcode_is_own_pack barcode=6130000000019"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Product changed = water;
    changed.barcodes = c.codes;
    changed.packs = c.packs;
    try {
      app().SaveProduct(changed);
      ADD_FAILURE() << "saved";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
      EXPECT_EQ(testing::coded(e), c.code);
    }
    // Finding the product by its old unit code also proves that the codes were not replaced, which
    // matters in the last case, where the save sent a different one.
    EXPECT_EQ(packs_of(app().GetProductByBarcode("6130000000002")),
              (std::vector<std::pair<std::string, std::int64_t>>{{"6130000000019", 6}}));
  }
}

TEST_F(Catalog, LookupsAreExactText) {
  app().SaveProduct(product("Milk", {"6130000000002"}));
  // A space before, a space after, the last digit missing, and nothing at all: the lookup neither
  // trims nor matches a prefix.
  for (const char* code : {" 6130000000002", "6130000000002 ", "613000000000", ""}) {
    EXPECT_EQ(call("GetProductByBarcode", Json::array({code}).dump()), "error: product not found")
        << code;
    EXPECT_EQ(refusal("GetProductByBarcode", Json::array({code}).dump()), "product_not_found");
  }
}

TEST_F(Catalog, SaveRefusesMissingAndForeignBarcodesAndLeavesTheStoreAsItWas) {
  const Product a = app().SaveProduct(product("A", {"6130000000002", "6130000000019"}));
  struct Case {
    const char* name;
    std::string argument;
    std::string error;
    std::string code;
  };
  const std::string no_barcode = "a product must have at least one barcode";
  // In the last two cases a free code comes first. A save that wrote codes one by one without
  // undoing them would leave that code, and product B, behind for the counts below to find.
  const Case cases[] = {
      {"no barcodes", R"({"name":"B","barcodes":[]})", no_barcode, "product_barcode_required"},
      {"null barcodes", R"({"name":"B","barcodes":null})", no_barcode, "product_barcode_required"},
      {"absent barcodes", R"({"name":"B"})", no_barcode, "product_barcode_required"},
      {"new product with A's code", R"({"name":"B","barcodes":["6130000000026","6130000000019"]})",
       "barcode '6130000000019' is already assigned to another product",
       "barcode_taken barcode=6130000000019"},
      {"the same code twice", R"({"name":"B","barcodes":["6130000000026","6130000000026"]})",
       "UNIQUE constraint failed: barcodes.barcode", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("SaveProduct", "[" + c.argument + "]"), "error: " + c.error) << c.name;
    // The same argument is sent a second time, which gives the same refusal only if the first
    // attempt left nothing in the store.
    EXPECT_EQ(refusal("SaveProduct", "[" + c.argument + "]"), c.code) << c.name;
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM barcodes"), 2);
  EXPECT_EQ(codes_of(app().GetProductByBarcode("6130000000002")), *a.barcodes);
}

TEST_F(Catalog, MovingACodeBetweenProductsTakesTwoSavesInTheRightOrder) {
  Product a = app().SaveProduct(product("A", {"6130000000002", "6130000000019"}));
  Product b = app().SaveProduct(product("B", {"6130000000026"}));

  // The code still belongs to A, so B may not take it. Once A has been saved without it, the very
  // same B is accepted.
  b.barcodes = std::vector<std::string>{"6130000000026", "6130000000019"};
  EXPECT_THROW(app().SaveProduct(b), OperationError);

  a.barcodes = std::vector<std::string>{"6130000000002"};
  app().SaveProduct(a);
  app().SaveProduct(b);
  EXPECT_EQ(app().GetProductByBarcode("6130000000019").id, b.id);

  // Its own codes in a new order: accepted, stored in that order.
  b.barcodes = std::vector<std::string>{"6130000000019", "6130000000026"};
  app().SaveProduct(b);
  EXPECT_EQ(codes_of(app().GetProductByBarcode("6130000000026")), *b.barcodes);
}

TEST_F(Catalog, QuickSellTilesJoinLastKeepTheirPlaceAndTakeNewOrders) {
  std::vector<Product> p;
  for (int i = 0; i < 4; ++i) {
    Product item = product("P" + std::to_string(i), {"613000000010" + std::to_string(i)});
    item.in_quick_sell = true;
    p.push_back(app().SaveProduct(item));
  }
  // Reads the tile's position from the table. A product without a tile has no row, which COALESCE
  // turns into -1.
  auto tile_of = [&](std::int64_t id) {
    return number("SELECT COALESCE((SELECT sort_order FROM quick_sell_items WHERE product_id = " +
                  std::to_string(id) + "), -1)");
  };
  EXPECT_EQ(tile_of(p[0].id), 0);
  EXPECT_EQ(tile_of(p[3].id), 3);

  app().SaveProduct(p[1]);  // still in the panel: keeps position 1
  EXPECT_EQ(tile_of(p[1].id), 1);
  p[1].in_quick_sell = false;
  app().SaveProduct(p[1]);
  EXPECT_EQ(tile_of(p[1].id), -1);
  p[1].in_quick_sell = true;
  app().SaveProduct(p[1]);
  // Joining again puts it behind the highest position in use: 0, 2 and 3 are left, so it gets 4,
  // neither its old 1 nor the number of tiles.
  EXPECT_EQ(tile_of(p[1].id), 4);

  // A product's position is its index in this list. P3 is at 0 and again at 3 and ends at 3, P0 is
  // at 1, and the unknown 999 uses up index 2 without moving anything.
  app().UpdateQuickSellOrder({p[3].id, p[0].id, 999, p[3].id});
  EXPECT_EQ(tile_of(p[3].id), 3);  // listed twice: its last position
  EXPECT_EQ(tile_of(p[0].id), 1);
  EXPECT_EQ(tile_of(p[2].id), 2);                                 // not listed: unchanged
  EXPECT_EQ(number("SELECT COUNT(*) FROM quick_sell_items"), 4);  // 999 has no tile to move
}

TEST_F(Catalog, DeletingRemovesCodesAndTileButKeepsHistoryAndIdsAreNeverReused) {
  Product a = product("A", {"6130000000002"});
  a.in_quick_sell = true;
  a = app().SaveProduct(a);
  Product b = product("B", {"6130000000019"});
  b.in_quick_sell = true;
  b = app().SaveProduct(b);
  // A sale and a damage are recorded first, so that B has history which must survive its deletion.
  app().ProcessSale({SaleItem{b.id, "B", 1, 60, 80}}, 0);
  app().RecordDamage(b.id, 1, "");

  app().DeleteProduct(b.id);
  app().DeleteProduct(12345);  // nothing to delete: no error
  EXPECT_EQ(number("SELECT COUNT(*) FROM barcodes WHERE product_id = 2"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM quick_sell_items WHERE product_id = 2"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM sale_items WHERE product_id = 2"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM damages WHERE product_id = 2"), 1);
  EXPECT_EQ(number("SELECT sort_order FROM quick_sell_items WHERE product_id = 1"), 0);

  // B had the highest id, so an id worked out as the highest left plus one would be 2 again, and
  // the old sales and damages of B would appear to belong to C.
  EXPECT_GT(app().SaveProduct(product("C", {"6130000000026"})).id, b.id);
}

// Several products go at once as one goes alone, all of them or none.
TEST_F(Catalog, DeletingSeveralTakesThemAllInOneTransaction) {
  std::vector<std::int64_t> ids;
  for (const char* code : {"6130000000002", "6130000000019", "6130000000026", "6130000000033"}) {
    Product p = product(code, {code});
    p.in_quick_sell = true;
    ids.push_back(app().SaveProduct(p).id);
  }
  app().ProcessSale({SaleItem{ids[1], "sold", 1, 60, 80}}, 0);
  // Makes the delete of product 4 fail after 1 and 2 have come before it in the list. All four
  // products and codes must still be there afterwards, so the earlier deletes have to be rolled
  // back.
  sql("CREATE TRIGGER keep_four BEFORE DELETE ON products WHEN OLD.id = 4 "
      "BEGIN SELECT RAISE(ABORT, 'kept'); END");
  EXPECT_EQ(call("DeleteProducts", "[[1, 2, 4]]"), "error: kept");
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 4);
  EXPECT_EQ(number("SELECT COUNT(*) FROM barcodes"), 4);
  sql("DROP TRIGGER keep_four");

  EXPECT_EQ(call("DeleteProducts", "[[1, 2, 4, 999]]"), "null");  // 999: no such product
  // group_concat lists every id left, so "3" means that this row, and no other, remains.
  EXPECT_EQ(text("SELECT group_concat(id) FROM products"), "3");
  EXPECT_EQ(text("SELECT group_concat(product_id) FROM barcodes"), "3");
  EXPECT_EQ(text("SELECT group_concat(product_id) FROM quick_sell_items"), "3");
  EXPECT_EQ(number("SELECT COUNT(*) FROM sale_items WHERE product_id = 2"), 1);
  EXPECT_EQ(call("DeleteProducts", "[[]]"), "null");
}

// The editor loads a product, a till sells 3 of it through a connection of its own, then
// the editor saves. With the stock it loaded, the save applies only the user's change of
// the stock to the stock as stored, and answers the stock as stored; without it (an
// older caller) the stock is written as sent.
TEST(CatalogAndTill, ASaveKeepsTheSalesMadeSinceTheEditorLoadedTheProduct) {
  testing::TempDir dir;
  Settings settings;
  settings.passphrase = testing::kTestPassphrase;
  App editor(open_store(dir / "Database.db", settings, dir / "config"));
  App till(open_store(dir / "Database.db", settings, dir / "config"));
  Bridge bridge(app_operations(editor));
  const auto call = [&](const char* operation, const Json& arguments) {
    const CallResult r = bridge.call(operation, arguments.dump());
    EXPECT_TRUE(r.ok) << r.text;
    // A failed call is reported by the check above; parsing "null" instead of the error text keeps
    // Json::parse from throwing on top of it.
    return Json::parse(r.ok ? r.text : "null");
  };
  Product milk{.name = "Milk", .cost_price = 60, .sell_price = 80, .track_stock = true};
  milk.barcodes = std::vector<std::string>{"6130000000002"};
  milk.id = editor.SaveProduct(milk).id;
  // Reads the row itself, so the check does not depend on what the save answered.
  const auto stored = [&] {
    auto c = editor.store().connect();
    auto s = c->prepare("SELECT stock_qty, name FROM products WHERE id = ?");
    s.bind(milk.id);
    EXPECT_TRUE(s.step());
    return std::pair(s.real(0), s.text(1));
  };
  struct Case {
    const char* name;
    double typed;
    const char* loaded;  // the loaded_stock sent, or nullptr for none
    double stored;
  };
  // The sale of 3 brings the stock from 10 to 7. With a loaded stock the result is 7 + typed -
  // loaded: 7 + 10 - 10 = 7, and 7 + 15 - 10 = 12. A typed 0 gives 0, not 7 + 0 - 10 = -3. With no
  // loaded stock, or null, the typed 10 is written over the 7.
  const Case cases[] = {
      {"stock left alone", 10, "10", 7},       {"a delivery of 5 added", 15, "10", 12},
      {"the shelf counted empty", 0, "10", 0}, {"an older caller", 10, nullptr, 10},
      {"a null loaded stock", 10, "null", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    milk.stock_qty = 10;
    // Starts each case from a stock of 10 and the old name. This works because milk has no loaded
    // stock, so its stock is written as it stands.
    editor.SaveProduct(milk);
    // Must be read before the till sells: the editor then holds 10 while the store holds 7.
    Json loaded = call("GetCatalog", Json::array())[0];
    till.ProcessSale({{milk.id, "Milk", 3, 60, 80}}, 0);

    loaded["name"] = "Fresh milk";
    loaded["stock_qty"] = c.typed;
    if (c.loaded != nullptr) loaded["loaded_stock"] = Json::parse(c.loaded);
    const Json saved = call("SaveProduct", Json::array({loaded}));
    EXPECT_EQ(saved["stock_qty"], c.stored);
    EXPECT_FALSE(saved.contains("loaded_stock"));
    EXPECT_EQ(stored(), std::pair(c.stored, std::string("Fresh milk")));
  }
  // A new product takes the stock it was given.
  Json tea = Json::parse(R"({"name":"Tea","barcodes":["6130000000019"],"track_stock":true})");
  tea["stock_qty"] = 4;
  // If this were applied, the result would be worked out from 4 - 9. A product without an id has
  // no stored stock to adjust, so the 9 is ignored.
  tea["loaded_stock"] = 9;
  EXPECT_EQ(call("SaveProduct", Json::array({tea}))["stock_qty"], 4);
}

}  // namespace
}  // namespace tallyforge

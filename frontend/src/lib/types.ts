// The records that cross the bridge, as the backend writes them.

// A case or tray's own barcode: one scan of it is `quantity` units of the product.
export interface Pack {
  barcode: string;
  quantity: number;
}

export interface Product {
  id: number;
  name: string;
  cost_price: number;
  sell_price: number;
  barcodes: string[] | null;
  // Absent from a save, the stored packs stay as they are.
  packs?: Pack[] | null;
  track_stock: boolean;
  stock_qty: number;
  in_quick_sell: boolean;
  is_weighable: boolean;
  sort_order: number;
  // The stock at or below which it is to be reordered; null or absent takes the shop's
  // default, and 0 leaves it unwatched.
  min_stock?: number | null;
}

export interface SaleItem {
  product_id: number;
  name: string;
  quantity: number;
  cost_price: number;
  sell_price: number;
  // In the backend's rows only, valued by the shop's one account: what the line is worth
  // as its row shows it (a return's and a damage's less than nothing) and what it adds to
  // the profit. The page computes neither.
  amount?: number;
  profit?: number;
}

export interface Sale {
  id: number;
  date: string;
  items: SaleItem[] | null;
  total_price: number;
  total_profit: number;
  is_damage: boolean;
  reason: string;
  is_return: boolean;
  client_id: number;
  client_name: string;
}

export interface Client {
  id: number;
  name: string;
  balance: number;
}

export interface ClientHistoryItem {
  id: number;
  date: string;
  type: 'sale' | 'payment' | 'return';
  amount: number;
  items: SaleItem[] | null;
}

export interface ClientHistoryResponse {
  history: ClientHistoryItem[] | null;
  balance: number;
}

// A period's takings per local hour ("YYYY-MM-DD HH:00"), day ("YYYY-MM-DD") or month
// ("YYYY-MM"), empty points included. Revenue and profit have returns and damages taken
// off, as the statistics' totals, which the points add up to.
export interface ChartPoint {
  start: string;
  sales: number;
  credit: number;
  revenue: number;
  profit: number;
  returns: number;
  damages: number;
}

export interface SalesChart {
  bucket: 'hour' | 'day' | 'month';
  points: ChartPoint[];
}

// What a product brought a period: its sales less its returns; the profit less its
// damages too.
export interface TopProduct {
  product_id: number;
  name: string;
  quantity: number;
  revenue: number;
  profit: number;
}

export interface TopProducts {
  by_revenue: TopProduct[];
  by_profit: TopProduct[];
}

// A day's close: the statistics' revenue and profit for the day, split by how the money
// moved, and the cash the drawer should hold (cash sales + debt payments - returns paid back).
export interface DayClose {
  day: string;
  sales_count: number;
  revenue: number;
  profit: number;
  cash_sales: number;
  debt_sales: number;
  debt_payments: number;
  returns_count: number;
  returns_value: number;
  returns_paid_back: number;
  damages_count: number;
  damages_cost: number;
  drawer: number;
}

export interface StatsSummary {
  total_sales: number;
  total_revenue: number;
  total_profit: number;
  sales: Sale[];
}

export type StatsTotals = Omit<StatsSummary, 'sales'>;

// A page of a period's rows, newest first; `next` is handed back for the page after it,
// and is empty after the last.
export interface StatsPage {
  sales: Sale[];
  next: string;
}

// A product as sent to SaveProduct, which places quick-sell tiles itself.
// loaded_stock: for a stored product, the stock the editor loaded. The backend then
// applies stock_qty minus it as a change to the stock as stored, so that the sales made
// while the editor was open are kept, and a stock left alone stays as the store has it.
export type ProductInput = Omit<Product, 'sort_order'> & { loaded_stock?: number };

// One row of a product file: each key holds the cell's text as read; a key may be absent.
// The pack cells give one pack, or several with codes and quantities separated by '|'.
export type ImportField =
  | 'barcode'
  | 'name'
  | 'cost_price'
  | 'sell_price'
  | 'stock_qty'
  | 'is_weighable'
  | 'pack_barcode'
  | 'pack_quantity';
// A code cell that a workbook stored as a number has lost its leading zeros, which the
// backend may put back: the *_was_number flags say so.
export type ImportRow = Partial<Record<ImportField, string>> & {
  barcode_was_number?: boolean;
  pack_barcode_was_number?: boolean;
};

export interface ImportOptions {
  dry_run: boolean;
  // What a row whose barcode the store already has does.
  existing: 'update' | 'add_stock' | 'skip';
  // Take out the built-in sample products never sold, except those the file names.
  remove_builtin?: boolean;
}

// A row the import will not take, or how it read one: the backend's English sentence, and
// its code with the values the sentence names (src/app/catalogue/import_codes.hpp), which
// the page says in its own language (lib/importReasons.ts).
export interface RefusedRow {
  row: number; // counted from 1, as the rows were sent
  reason: string;
  code: string;
  params: Record<string, string>;
}

export interface RowNote {
  row: number;
  note: string;
  code: string;
  params: Record<string, string>;
}

export interface ImportResult {
  created: number;
  updated: number;
  unchanged: number;
  refused: RefusedRow[];
  // How accepted rows were read where not as written ("leading zero restored: …").
  notes: RowNote[];
  // The built-in products taken out, or that would be on a dry run.
  removed: number[];
  // The products the write created or changed; none on a dry run.
  written: number[];
}

// The receipt printer's settings, kept in the PC's settings.json.
export interface PrinterSettings {
  // A system printer's name, or a device or file path ('/dev/usb/lp0', 'COM3'…); '' = none.
  receipt_printer: string;
  // Dots a line: 384 (58 mm), 576 (80 mm); any multiple of 8 from 128 to 832.
  receipt_width: number;
  print_receipts: 'off' | 'ask' | 'always';
  // Pulse the drawer after a sale paid in cash.
  open_drawer: boolean;
  // The shop's name first, then address, phone, RC/NIF…; at most 8 lines.
  receipt_header: string[];
  // At most 4 lines ("Merci de votre visite").
  receipt_footer: string[];
}

export interface PrintJob {
  cut: boolean;
  open_drawer: boolean;
}

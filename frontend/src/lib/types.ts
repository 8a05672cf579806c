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
}

export interface SaleItem {
  product_id: number;
  name: string;
  quantity: number;
  cost_price: number;
  sell_price: number;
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

export interface StatsSummary {
  total_sales: number;
  total_revenue: number;
  total_profit: number;
  sales: Sale[];
}

// A product as sent to SaveProduct, which places quick-sell tiles itself.
// loaded_stock: for a stored product, the stock the editor loaded. The backend then
// applies stock_qty minus it as a change to the stock as stored, so that the sales made
// while the editor was open are kept, and a stock left alone stays as the store has it.
export type ProductInput = Omit<Product, 'sort_order'> & { loaded_stock?: number };

// One row of a product file: each key holds the cell's text as read; a key may be absent.
export type ImportField = 'barcode' | 'name' | 'cost_price' | 'sell_price' | 'stock_qty' | 'is_weighable';
export type ImportRow = Partial<Record<ImportField, string>>;

export interface ImportOptions {
  dry_run: boolean;
  // What a row whose barcode the store already has does.
  existing: 'update' | 'add_stock' | 'skip';
}

export interface ImportResult {
  created: number;
  updated: number;
  unchanged: number;
  refused: { row: number; reason: string }[];
}

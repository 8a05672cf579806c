// Searching and sorting the inventory table. The catalogue is indexed once per load
// (lower-cased name and barcodes), so a keystroke over ten thousand products only
// compares texts.

import { digitsOfDigitRow } from './barcode';
import type { Product } from './types';

export type SortColumn = 'name' | 'barcode' | 'cost_price' | 'sell_price' | 'stock_qty' | 'in_quick_sell';
export type SortDirection = 'asc' | 'desc';

export interface SortOrder {
  column: SortColumn;
  direction: SortDirection;
}

export const initialSort: SortOrder = { column: 'name', direction: 'asc' };

export interface IndexedProduct {
  product: Product;
  name: string;
  barcodes: string[];
}

export function indexCatalog(products: readonly Product[]): IndexedProduct[] {
  return products.map((product) => ({
    product,
    name: (product.name ?? '').toLowerCase(),
    barcodes: (product.barcodes ?? []).map((code) => code.toLowerCase()),
  }));
}

// Blank text shows everything; otherwise the text is matched as typed, spaces included.
// A scan into the search on a French keyboard types the digit row's own characters, so
// barcodes are also matched against the digits of those keys.
export function filterCatalog(index: readonly IndexedProduct[], search: string): IndexedProduct[] {
  if (search.trim() === '') return index.slice();
  const needle = search.toLowerCase();
  const digits = digitsOfDigitRow(search) || needle;
  return index.filter(
    (entry) =>
      entry.name.includes(needle) ||
      entry.barcodes.some((code) => code.includes(needle) || code.includes(digits)),
  );
}

function numberKey(value: number | null | undefined): number {
  return value ?? 0;
}

// By character code, not by locale: the order must not change with the system language.
function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

const comparators: Record<SortColumn, (a: IndexedProduct, b: IndexedProduct) => number> = {
  name: (a, b) => compareText(a.name, b.name),
  // By the first code, the one the table shows.
  barcode: (a, b) => compareText(a.barcodes[0] ?? '', b.barcodes[0] ?? ''),
  cost_price: (a, b) => numberKey(a.product.cost_price) - numberKey(b.product.cost_price),
  sell_price: (a, b) => numberKey(a.product.sell_price) - numberKey(b.product.sell_price),
  stock_qty: (a, b) => numberKey(a.product.stock_qty) - numberKey(b.product.stock_qty),
  in_quick_sell: (a, b) => Number(a.product.in_quick_sell) - Number(b.product.in_quick_sell),
};

// Rows with nothing in the column: a stock not counted, no barcode. They go last in
// both directions, so that the lowest stocks are the first rows of an ascending sort.
const blankIn: Partial<Record<SortColumn, (entry: IndexedProduct) => boolean>> = {
  barcode: (entry) => entry.barcodes.length === 0,
  stock_qty: (entry) => !entry.product.track_stock,
};

// A stable sort: equal keys keep the catalogue's order in both directions.
export function sortRows(rows: IndexedProduct[], order: SortOrder): Product[] {
  const compare = comparators[order.column];
  const blank = blankIn[order.column] ?? (() => false);
  const sign = order.direction === 'asc' ? 1 : -1;
  return rows
    .sort((a, b) => Number(blank(a)) - Number(blank(b)) || sign * compare(a, b))
    .map((entry) => entry.product);
}

export function shownProducts(index: readonly IndexedProduct[], search: string, order: SortOrder): Product[] {
  return sortRows(filterCatalog(index, search), order);
}

// A click on the current column flips its direction; another column starts ascending.
export function clickHeader(order: SortOrder, column: SortColumn): SortOrder {
  if (order.column !== column) return { column, direction: 'asc' };
  return { column, direction: order.direction === 'asc' ? 'desc' : 'asc' };
}

// The rows picked for labels: Ctrl+click adds or takes out one row, Shift+click adds the
// rows from the last one clicked to this one, as the table shows them. A plain click
// still opens the product. The set keeps the order rows were picked in.
export interface Selection {
  ids: ReadonlySet<number>;
  anchor: number | null;
}

export const noSelection: Selection = { ids: new Set(), anchor: null };

export function toggleRow(selection: Selection, id: number): Selection {
  const ids = new Set(selection.ids);
  if (ids.has(id)) ids.delete(id);
  else ids.add(id);
  return { ids, anchor: id };
}

export function extendTo(selection: Selection, shownIds: readonly number[], id: number): Selection {
  const from = selection.anchor === null ? -1 : shownIds.indexOf(selection.anchor);
  const to = shownIds.indexOf(id);
  if (from < 0 || to < 0) return toggleRow(selection, id);
  const ids = new Set(selection.ids);
  const step = from <= to ? 1 : -1;
  for (let i = from; i !== to + step; i += step) ids.add(shownIds[i]!);
  return { ids, anchor: id };
}

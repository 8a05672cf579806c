// The cart's rules: lines, their join with the catalogue copy, quantities, the custom
// counter, totals and the stock shortage test. Every function returns new values and
// leaves its arguments alone.

import type { Product, SaleItem } from './types';

// A stored line. A catalogue line keeps the product's fields as they were when it was
// added, for the rare moment when the catalogue copy no longer holds the product; the
// copy's current fields win whenever it does. A custom line carries a negative id.
export interface CartLine {
  id: number;
  quantity: number;
  isCustom?: true;
  name: string;
  cost_price: number;
  sell_price: number;
  is_weighable?: boolean;
}

// A line as the cart shows and sells it.
export interface ShownLine {
  id: number;
  quantity: number;
  isCustom: boolean;
  name: string;
  cost_price: number;
  sell_price: number;
  is_weighable: boolean;
}

export const WEIGHT_STEP_FLOOR = 0.001;

export type CatalogIndex = ReadonlyMap<number, Product>;

export function indexCatalog(products: readonly Product[]): CatalogIndex {
  return new Map(products.map((p) => [p.id, p]));
}

export function showLine(line: CartLine, catalog: CatalogIndex): ShownLine {
  const product = line.isCustom ? undefined : catalog.get(line.id);
  const source = product ?? line;
  return {
    id: line.id,
    quantity: line.quantity,
    isCustom: line.isCustom === true,
    name: source.name,
    cost_price: source.cost_price,
    sell_price: source.sell_price,
    is_weighable: !line.isCustom && (source.is_weighable ?? false),
  };
}

export function showLines(lines: readonly CartLine[], catalog: CatalogIndex): ShownLine[] {
  return lines.map((line) => showLine(line, catalog));
}

export function total(lines: readonly { sell_price: number; quantity: number }[]): number {
  return lines.reduce((sum, line) => sum + line.sell_price * line.quantity, 0);
}

export function lineAmount(line: ShownLine): number {
  return line.sell_price * line.quantity;
}

function lineOf(product: Product, quantity: number): CartLine {
  return {
    id: product.id,
    quantity,
    name: product.name,
    cost_price: product.cost_price,
    sell_price: product.sell_price,
    is_weighable: product.is_weighable,
  };
}

// Puts the product's line at the top with its quantity changed by `change`, or a new
// line with the quantity `change` when the cart has none.
function raise(
  lines: readonly CartLine[],
  product: Product,
  change: (old: number | null) => number,
): CartLine[] {
  const existing = lines.find((l) => l.id === product.id);
  const rest = lines.filter((l) => l !== existing);
  const quantity = change(existing ? existing.quantity : null);
  return [existing ? { ...existing, quantity } : lineOf(product, quantity), ...rest];
}

// One more piece of an ordinary product.
// One piece, or a pack's count of them.
export function addPiece(lines: readonly CartLine[], product: Product, units = 1): CartLine[] {
  return raise(lines, product, (old) => (old ?? 0) + units);
}

// Kilograms from the weight dialog: added to the line, or replacing its quantity.
export function addWeight(
  lines: readonly CartLine[],
  product: Product,
  kilograms: number,
  replace: boolean,
): CartLine[] {
  return raise(lines, product, (old) => (old === null || replace ? kilograms : old + kilograms));
}

export interface CustomResult {
  lines: CartLine[];
  counter: number;
  id: number;
}

export function addCustom(
  lines: readonly CartLine[],
  counter: number,
  label: string,
  price: number,
): CustomResult {
  const n = counter + 1;
  const line: CartLine = {
    id: -n,
    quantity: 1,
    isCustom: true,
    name: `${label} #${n}`,
    cost_price: 0,
    sell_price: price,
  };
  return { lines: [line, ...lines], counter: n, id: -n };
}

export function setQuantity(lines: readonly CartLine[], id: number, quantity: number): CartLine[] {
  return lines.map((l) => (l.id === id ? { ...l, quantity } : l));
}

// The quantity after a step of +1 or -1, never below the line's minimum.
export function stepQuantity(quantity: number, delta: 1 | -1, weighable: boolean): number {
  return Math.max(weighable ? WEIGHT_STEP_FLOOR : 1, quantity + delta);
}

export interface RemoveResult {
  lines: CartLine[];
  counter: number;
}

// Removing the newest custom line gives its number back to the counter.
export function removeLine(lines: readonly CartLine[], counter: number, id: number): RemoveResult {
  return {
    lines: lines.filter((l) => l.id !== id),
    counter: counter > 0 && id === -counter ? counter - 1 : counter,
  };
}

// Takes a declared or sold quantity off a product's line; a line left at 0 or below
// goes. A difference smaller than a gram counts as nothing left.
export function reduceLine(lines: readonly CartLine[], id: number, quantity: number): CartLine[] {
  return lines.flatMap((l) => {
    if (l.id !== id) return [l];
    const left = l.quantity - quantity;
    return left > 1e-9 ? [{ ...l, quantity: left }] : [];
  });
}

// What stays after a sale of `sold` succeeded: lines added or raised while the sale
// was on its way keep what was not sold. The counter continues above the custom lines
// that stay, so that no two custom lines can share a number.
export function afterSale(lines: readonly CartLine[], sold: readonly SaleItem[]): RemoveResult {
  let left = [...lines];
  for (const item of sold) left = reduceLine(left, item.product_id, item.quantity);
  const counter = left.reduce((max, l) => (l.isCustom ? Math.max(max, -l.id) : max), 0);
  return { lines: left, counter };
}

// Lines whose tracked stock is below the quantity asked for.
export function shortLines(lines: readonly ShownLine[], catalog: CatalogIndex): ShownLine[] {
  return lines.filter((line) => {
    if (line.isCustom) return false;
    const product = catalog.get(line.id);
    return product !== undefined && product.track_stock && line.quantity > product.stock_qty;
  });
}

export function toSaleItems(lines: readonly ShownLine[]): SaleItem[] {
  return lines.map((l) => ({
    product_id: l.id,
    name: l.name,
    quantity: l.quantity,
    cost_price: l.cost_price,
    sell_price: l.sell_price,
  }));
}

// The catalogue's products a sale changed: its lines' products, each once, custom lines
// (which have no product) left out.
export function soldProductIds(items: readonly Pick<SaleItem, 'product_id'>[]): number[] {
  return [...new Set(items.map((i) => i.product_id).filter((id) => id > 0))];
}

// The set-quantity dialog's field: empty, zero or not a number gives 1; fractions are
// cut; never below 1.
export function wholeQuantity(text: string): number {
  const n = Number.parseFloat(text);
  if (!Number.isFinite(n) || n === 0) return 1;
  return Math.max(1, Math.floor(n));
}

// The set-quantity dialog's minus and plus on the field's text.
export function stepWholeField(text: string, delta: 1 | -1): number {
  const n = Number.parseFloat(text);
  const current = Number.isFinite(n) && n !== 0 ? n : 1;
  return Math.max(1, current + delta);
}

// A short number typed fast and ended with Enter while a line is selected.
const QUANTITY_TEXT = /^\d+(\.\d+)?$/;

export function isQuantityText(text: string): boolean {
  return QUANTITY_TEXT.test(text) && text.length < 8;
}

// The quantity that such a number gives the line, or null when it changes nothing.
export function quantityFromScan(text: string, weighable: boolean): number | null {
  const n = Number(text);
  if (!(n > 0)) return null;
  if (weighable) return n;
  return Math.max(1, Math.floor(n));
}

// Weight dialog: grams for a typed price, empty when the price gives no weight.
export function gramsForPrice(priceText: string, sellPrice: number): string {
  if (priceText.trim() === '') return '';
  const grams = (Number(priceText) / sellPrice) * 1000;
  return Number.isFinite(grams) ? String(Math.round(grams)) : '';
}

// Weight dialog: the price of typed grams, with two decimals.
export function priceForGrams(gramsText: string, sellPrice: number): string {
  if (gramsText.trim() === '') return '';
  const price = (Number(gramsText) / 1000) * sellPrice;
  return Number.isFinite(price) ? price.toFixed(2) : '';
}

// Kilograms to confirm from the weight field, or null when it is not above 0.
export function kilogramsFromGrams(gramsText: string): number | null {
  const kg = Number.parseFloat(gramsText) / 1000;
  return kg > 0 ? kg : null;
}

// A positive price typed into the custom-product dialog, or null.
export function positivePrice(text: string): number | null {
  const n = Number.parseFloat(text);
  return n > 0 ? n : null;
}

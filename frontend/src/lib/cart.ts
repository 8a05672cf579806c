// The cart's rules: lines, their join with the catalogue copy, quantities, the custom
// counter, totals and the stock shortage test. Every function returns new values and
// leaves its arguments alone.

import { toCentimes } from './format';
import { quantityForPrice } from './scaleLabel';
import type { Product, SaleItem } from './types';

// A stored line. A catalogue line keeps the product's fields as they were when it was
// added, for the rare moment when the catalogue copy no longer holds the product; the
// copy's current fields win whenever it does. A custom line carries a negative id.
//
// A price label's line carries its number among the cart's label lines: it sells the
// price printed on the label, never merges with the product's other lines, and keeps the
// price per kilogram it was scanned at, since its quantity was worked back from it.
export interface CartLine {
  id: number;
  quantity: number;
  isCustom?: true;
  priceLabel?: number;
  name: string;
  cost_price: number;
  sell_price: number;
  is_weighable?: boolean;
}

// A line as the cart shows and sells it. The key tells it from the product's other lines:
// only price labels make a product more than one line.
export interface ShownLine {
  key: string;
  id: number;
  quantity: number;
  isCustom: boolean;
  byLabel: boolean;
  name: string;
  cost_price: number;
  sell_price: number;
  is_weighable: boolean;
}

export function lineKey(line: Pick<CartLine, 'id' | 'priceLabel'>): string {
  return line.priceLabel === undefined ? String(line.id) : `label-${line.priceLabel}`;
}

export const WEIGHT_STEP_FLOOR = 0.001;

export type CatalogIndex = ReadonlyMap<number, Product>;

export function indexCatalog(products: readonly Product[]): CatalogIndex {
  return new Map(products.map((p) => [p.id, p]));
}

export function showLine(line: CartLine, catalog: CatalogIndex): ShownLine {
  const product = line.isCustom ? undefined : catalog.get(line.id);
  const source = product ?? line;
  const byLabel = line.priceLabel !== undefined;
  return {
    key: lineKey(line),
    id: line.id,
    quantity: line.quantity,
    isCustom: line.isCustom === true,
    byLabel,
    name: source.name,
    cost_price: source.cost_price,
    sell_price: byLabel ? line.sell_price : source.sell_price,
    is_weighable: !line.isCustom && (source.is_weighable ?? false),
  };
}

export function showLines(lines: readonly CartLine[], catalog: CatalogIndex): ShownLine[] {
  return lines.map((line) => showLine(line, catalog));
}

type Priced = { sell_price: number; quantity: number };

// A line's amount to the centime, as the backend records and the receipt prints it.
export function lineAmount(line: Priced): number {
  return toCentimes(line.quantity * line.sell_price);
}

// The sale's total as the backend records it: its lines' amounts, each to the centime,
// added up in the order they are sent.
export function total(lines: readonly Priced[]): number {
  return toCentimes(lines.reduce((sum, line) => sum + lineAmount(line), 0));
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
  const existing = lines.find((l) => l.id === product.id && l.priceLabel === undefined);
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

// A price label's line, new at the top: the label's price to the centime, sold as a
// quantity of the product worked back from its price, so that the stock moves by about
// what was weighed. A product without a price sells the label as one piece at its price.
export function addPriceLabel(lines: readonly CartLine[], product: Product, price: number): CartLine[] {
  const amount = toCentimes(price);
  const perKilogram = product.sell_price > 0;
  const number = lines.reduce((max, l) => Math.max(max, l.priceLabel ?? 0), 0) + 1;
  const line: CartLine = {
    ...lineOf(product, perKilogram ? quantityForPrice(amount, product.sell_price) : 1),
    priceLabel: number,
    sell_price: perKilogram ? product.sell_price : amount,
  };
  return [line, ...lines];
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

// A price label's line keeps its quantity: its amount is the label's.
export function setQuantity(lines: readonly CartLine[], key: string, quantity: number): CartLine[] {
  return lines.map((l) => (lineKey(l) === key && l.priceLabel === undefined ? { ...l, quantity } : l));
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
export function removeLine(lines: readonly CartLine[], counter: number, key: string): RemoveResult {
  const line = lines.find((l) => lineKey(l) === key);
  return {
    lines: lines.filter((l) => l !== line),
    counter: line && counter > 0 && line.id === -counter ? counter - 1 : counter,
  };
}

// Takes a declared or sold quantity off a line; a line left at 0 or below goes. A
// difference smaller than a gram counts as nothing left. A price label's line goes whole
// or stays whole: part of it would no longer be the label's price.
export function reduceLine(lines: readonly CartLine[], key: string, quantity: number): CartLine[] {
  return lines.flatMap((l) => {
    if (lineKey(l) !== key) return [l];
    const left = l.quantity - quantity;
    if (left <= 1e-9) return [];
    return l.priceLabel === undefined ? [{ ...l, quantity: left }] : [l];
  });
}

// A product gone from the catalogue takes all its lines with it.
export function removeProduct(lines: readonly CartLine[], id: number): CartLine[] {
  return lines.filter((l) => l.isCustom || l.id !== id);
}

// A line as sent: which line, and how much of it.
export interface SoldLine {
  key: string;
  quantity: number;
}

// What stays after a sale of `sold` succeeded: lines added or raised while the sale
// was on its way keep what was not sold. The counter continues above the custom lines
// that stay, so that no two custom lines can share a number.
export function afterSale(lines: readonly CartLine[], sold: readonly SoldLine[]): RemoveResult {
  let left = [...lines];
  for (const line of sold) left = reduceLine(left, line.key, line.quantity);
  const counter = left.reduce((max, l) => (l.isCustom ? Math.max(max, -l.id) : max), 0);
  return { lines: left, counter };
}

// Lines whose tracked stock is below the quantity asked for: all the lines of a product
// together, since its price labels are lines of their own.
export function shortLines(lines: readonly ShownLine[], catalog: CatalogIndex): ShownLine[] {
  const asked = new Map<number, number>();
  for (const line of lines) asked.set(line.id, (asked.get(line.id) ?? 0) + line.quantity);
  return lines.filter((line) => {
    if (line.isCustom) return false;
    const product = catalog.get(line.id);
    return product !== undefined && product.track_stock && asked.get(line.id)! > product.stock_qty;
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

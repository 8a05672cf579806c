// The stock dialogs' rules: the quantity stepper and the quantities that add stock,
// a damage and a return record.

import type { Product } from './types';

export function unitOf(weighable: boolean): number {
  return weighable ? 0.001 : 1;
}

function stepOf(weighable: boolean): number {
  return weighable ? 0.1 : 1;
}

// Empty, not a number and 0 all count as one unit.
function current(text: string, weighable: boolean): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) && n !== 0 ? n : unitOf(weighable);
}

// Goods sold by weight step in grams, shown without trailing zeros.
function written(value: number, weighable: boolean): string {
  return String(weighable ? Math.round(value * 1000) / 1000 : value);
}

export function stepField(text: string, delta: 1 | -1, weighable: boolean): string {
  const value = current(text, weighable);
  const next = delta > 0 ? value + stepOf(weighable) : Math.max(unitOf(weighable), value - stepOf(weighable));
  return written(next, weighable);
}

// Add stock: a positive number, or null (the dialog stays open).
export function addedQuantity(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  return n > 0 ? n : null;
}

// Damage: empty, not a number or 0 records one piece, also for goods sold by weight.
export function damageQuantity(text: string): number | null {
  const n = Number.parseFloat(text);
  const q = Number.isFinite(n) && n !== 0 ? n : 1;
  return q < 0 ? null : q;
}

// Return: empty, not a number or 0 records one unit; pieces are whole.
export function returnQuantity(text: string, weighable: boolean): number | null {
  let q = current(text, weighable);
  if (!weighable) q = Math.floor(q) || 1;
  return q > 0 ? q : null;
}

// The product as SaveProduct gets it, with q more in stock.
export function withAddedStock(record: Product, q: number): Product {
  const stock = Number(record.stock_qty);
  return {
    id: record.id,
    name: record.name,
    cost_price: Number(record.cost_price),
    sell_price: Number(record.sell_price),
    barcodes: [...(record.barcodes ?? [])],
    track_stock: Boolean(record.track_stock),
    stock_qty: (Number.isFinite(stock) ? stock : 0) + q,
    in_quick_sell: Boolean(record.in_quick_sell),
    is_weighable: Boolean(record.is_weighable),
    sort_order: record.sort_order,
  };
}

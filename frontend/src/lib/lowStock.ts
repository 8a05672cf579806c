// Products to reorder: those whose stock is followed and has fallen to their minimum, or
// below it, with the quantity that brings them back to twice the minimum.

import type { Product } from './types';

export interface LowStockLine {
  product: Product;
  minimum: number;
  toOrder: number;
}

// A product's own minimum, or the shop's default when it has none; 0 leaves it unwatched.
export function minimumOf(product: Product, defaultMinimum: number): number {
  return product.min_stock ?? defaultMinimum;
}

// Whole units, rounded up, even for goods sold by weight: nobody orders 0.35 kg. The
// tolerance keeps 3.0000000004 (from 2 × 1.6 − 0.2) at 3.
export function toOrder(stock: number, minimum: number): number {
  return Math.max(1, Math.ceil(2 * minimum - Math.max(0, stock) - 1e-9));
}

// The emptiest first, measured against its own minimum; then by name.
export function lowStock(products: readonly Product[], defaultMinimum: number): LowStockLine[] {
  const lines: LowStockLine[] = [];
  for (const product of products) {
    const minimum = minimumOf(product, defaultMinimum);
    if (!product.track_stock || !(minimum > 0) || product.stock_qty > minimum) continue;
    lines.push({ product, minimum, toOrder: toOrder(product.stock_qty, minimum) });
  }
  return lines.sort(
    (a, b) =>
      a.product.stock_qty / a.minimum - b.product.stock_qty / b.minimum ||
      a.product.name.localeCompare(b.product.name),
  );
}

import { describe, expect, it } from 'vitest';
import { lowStock, toOrder } from './lowStock';
import type { Product } from './types';

function product(name: string, stock: number, fields: Partial<Product> = {}): Product {
  return {
    id: name.length,
    name,
    cost_price: 10,
    sell_price: 12,
    barcodes: null,
    track_stock: true,
    stock_qty: stock,
    in_quick_sell: false,
    is_weighable: false,
    sort_order: -1,
    ...fields,
  };
}

describe('low stock', () => {
  it('lists followed products at or below their own minimum or the default, emptiest first', () => {
    const products = [
      product('Lait', 6, { min_stock: 6 }),
      product('Sucre', 7, { min_stock: 6 }),
      product('Huile', 1),
      product('Café', 3),
      product('Pain', 0, { track_stock: false }),
      product('Eau', 0, { min_stock: 0 }),
      product('Semoule', 0.4, { min_stock: 2, is_weighable: true }),
    ];
    const lines = lowStock(products, 3);
    expect(lines.map((l) => [l.product.name, l.minimum, l.toOrder])).toEqual([
      ['Semoule', 2, 4],
      ['Huile', 3, 5],
      ['Café', 3, 3],
      ['Lait', 6, 6],
    ]);
  });

  it('watches only products with a minimum of their own when the default is 0', () => {
    const products = [product('Huile', 0), product('Lait', 1, { min_stock: 2 })];
    expect(lowStock(products, 0).map((l) => l.product.name)).toEqual(['Lait']);
  });

  it.each([
    [0, 5, 10],
    [5, 5, 5],
    [4.5, 5, 6],
    [0.2, 1.6, 3],
    [-2, 3, 6],
    [1.99, 1, 1],
  ])('stock %d under a minimum of %d orders %d', (stock, minimum, expected) =>
    expect(toOrder(stock, minimum)).toBe(expected),
  );
});

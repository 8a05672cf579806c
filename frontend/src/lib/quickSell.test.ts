import { describe, expect, it } from 'vitest';
import { quickSellList, reorder, shownTiles, widthAt, withSortOrder } from './quickSell';
import type { Product } from './types';

const p = (id: number, name: string, in_quick_sell: boolean, sort_order: number): Product => ({
  id,
  name,
  cost_price: 0,
  sell_price: 1,
  barcodes: null,
  track_stock: false,
  stock_qty: 0,
  in_quick_sell,
  is_weighable: false,
  sort_order,
});

const catalog = [
  p(1, 'A', true, 2),
  p(2, 'B', true, 0),
  p(3, 'Milk 1L', false, 0),
  p(4, 'C', true, 2),
  p(5, 'D', true, 5),
];

describe('tiles', () => {
  it('lists marked products by sort order, ties in catalogue order', () => {
    expect(quickSellList(catalog).map((x) => x.name)).toEqual(['B', 'A', 'C', 'D']);
  });

  it.each([
    ['', ['B', 'A', 'C', 'D']],
    ['   ', ['B', 'A', 'C', 'D']],
    ['MILK', ['Milk 1L']],
    [' milk', []],
    ['c', ['C']],
  ])('search %j shows %j', (search, names) => {
    expect(shownTiles(catalog, quickSellList(catalog), search).map((x) => x.name)).toEqual(names);
  });
});

describe('reorder', () => {
  const list = [p(1, 'A', true, 0), p(2, 'B', true, 1), p(3, 'C', true, 2), p(4, 'D', true, 3)];
  it.each([
    [1, 3, [2, 3, 1, 4]],
    [4, 2, [1, 4, 2, 3]],
    [2, 2, null],
    [9, 2, null],
  ])('dragging %d onto %d gives %j', (dragged, target, ids) =>
    expect(reorder(list, dragged, target)).toEqual(ids),
  );

  it('writes positions as sort orders and leaves other products alone', () => {
    const next = withSortOrder(catalog, [4, 1, 2, 5]);
    expect(next.map((x) => x.sort_order)).toEqual([1, 2, 0, 0, 3]);
    expect(next[2]).toBe(catalog[2]);
  });
});

it.each([
  [1280, 1130, null],
  [1280, 980, 300],
  [1280, 1120, null],
  [1280, 480, null],
  [1280, 481, 799],
])('a window %d wide with the mouse at %d gives width %j', (w, x, width) =>
  expect(widthAt(w, x)).toBe(width),
);

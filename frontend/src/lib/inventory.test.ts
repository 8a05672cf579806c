import { describe, expect, it } from 'vitest';
import {
  clickHeader,
  extendTo,
  indexCatalog,
  initialSort,
  noSelection,
  shownProducts,
  toggleRow,
  type SortOrder,
} from './inventory';
import type { Product } from './types';

function product(id: number, name: string, fields: Partial<Product> = {}): Product {
  return {
    id,
    name,
    cost_price: 0,
    sell_price: 0,
    barcodes: null,
    track_stock: false,
    stock_qty: 0,
    in_quick_sell: false,
    is_weighable: false,
    sort_order: -1,
    ...fields,
  };
}

const catalog = [
  product(1, 'Lait Candia', {
    cost_price: 90,
    sell_price: 100,
    barcodes: ['6130793011632'],
    in_quick_sell: true,
  }),
  product(2, 'apple', { cost_price: 120, sell_price: 150, track_stock: true, stock_qty: 0 }),
  product(3, 'Apple', { cost_price: 60, sell_price: 80, barcodes: ['2000000000017', '6111111111111'] }),
  product(4, 'خبز', { cost_price: 8, sell_price: 10, in_quick_sell: true, barcodes: [] }),
  product(5, 'Olive oil', {
    cost_price: 60,
    sell_price: 700,
    barcodes: ['6130000000005'],
    track_stock: true,
    stock_qty: 12.5,
  }),
  product(6, 'Cola 1 L', {
    cost_price: 150,
    sell_price: 180,
    in_quick_sell: true,
    barcodes: ['5449000000996'],
    track_stock: true,
    stock_qty: 48,
  }),
];
const index = indexCatalog(catalog);
const ids = (search: string, order: SortOrder = initialSort) =>
  shownProducts(index, search, order).map((p) => p.id);

describe('inventory search', () => {
  it.each([
    ['', [2, 3, 6, 1, 5, 4]],
    ['   ', [2, 3, 6, 1, 5, 4]],
    ['APPLE', [2, 3]],
    ['lait', [1]],
    ['1632', [1]],
    ['6111', [3]],
    ['613', [1, 5]],
    ['خب', [4]],
    [' 1', [6]],
    ['1 l', [6]],
    ['1 ', [6]],
    ['nothing', []],
    // A scan on a French keyboard's digit row.
    ['-&"àèç"à&&-"é', [1]],
    ['-&"', [1, 5]],
  ])('%j shows %j', (search, expected) => {
    expect(ids(search)).toEqual(expected);
  });

  it('finds nothing in an empty catalogue', () => {
    expect(shownProducts(indexCatalog([]), '', initialSort)).toEqual([]);
  });

  it('counts a missing name as empty', () => {
    const odd = indexCatalog([product(9, undefined as unknown as string, { barcodes: ['6130000000098'] })]);
    expect(shownProducts(odd, '0098', initialSort).map((p) => p.id)).toEqual([9]);
    expect(shownProducts(odd, 'a', initialSort)).toEqual([]);
  });
});

describe('inventory sort', () => {
  it.each<[SortOrder, number[]]>([
    [{ column: 'name', direction: 'asc' }, [2, 3, 6, 1, 5, 4]],
    [{ column: 'name', direction: 'desc' }, [4, 5, 1, 6, 2, 3]],
    [{ column: 'cost_price', direction: 'asc' }, [4, 3, 5, 1, 2, 6]],
    [{ column: 'cost_price', direction: 'desc' }, [6, 2, 1, 3, 5, 4]],
    [{ column: 'sell_price', direction: 'asc' }, [4, 3, 1, 2, 6, 5]],
    [{ column: 'in_quick_sell', direction: 'asc' }, [2, 3, 5, 1, 4, 6]],
    [{ column: 'in_quick_sell', direction: 'desc' }, [1, 4, 6, 2, 3, 5]],
    // Stock not counted and no barcode go last both ways.
    [{ column: 'stock_qty', direction: 'asc' }, [2, 5, 6, 1, 3, 4]],
    [{ column: 'stock_qty', direction: 'desc' }, [6, 5, 2, 1, 3, 4]],
    [{ column: 'barcode', direction: 'asc' }, [3, 6, 5, 1, 2, 4]],
    [{ column: 'barcode', direction: 'desc' }, [1, 5, 6, 3, 2, 4]],
  ])('%j gives %j, equal keys in catalogue order', (order, expected) => {
    expect(ids('', order)).toEqual(expected);
  });

  it('counts a missing price as 0', () => {
    const odd = indexCatalog([
      product(1, 'a', { cost_price: 5 }),
      product(2, 'b', { cost_price: null as unknown as number }),
    ]);
    expect(shownProducts(odd, '', { column: 'cost_price', direction: 'asc' }).map((p) => p.id)).toEqual([
      2, 1,
    ]);
  });

  it('flips the current column and starts another one ascending', () => {
    let order = clickHeader(initialSort, 'cost_price');
    expect(order).toEqual({ column: 'cost_price', direction: 'asc' });
    order = clickHeader(order, 'cost_price');
    expect(order).toEqual({ column: 'cost_price', direction: 'desc' });
    order = clickHeader(order, 'cost_price');
    expect(order).toEqual({ column: 'cost_price', direction: 'asc' });
    expect(clickHeader({ column: 'cost_price', direction: 'desc' }, 'name')).toEqual({
      column: 'name',
      direction: 'asc',
    });
  });
});

describe('inventory selection', () => {
  const shown = [10, 20, 30, 40, 50];
  const ids = (selection: { ids: ReadonlySet<number> }) => [...selection.ids];

  it('Ctrl+click adds and takes out one row, keeping the order of picking', () => {
    let selection = toggleRow(noSelection, 30);
    selection = toggleRow(selection, 10);
    selection = toggleRow(selection, 50);
    expect(ids(selection)).toEqual([30, 10, 50]);
    selection = toggleRow(selection, 10);
    expect(ids(selection)).toEqual([30, 50]);
    expect(selection.anchor).toBe(10);
    expect(ids(noSelection)).toEqual([]);
  });

  it.each([
    ['downwards', 20, 40, [20, 30, 40]],
    ['upwards', 40, 10, [40, 30, 20, 10]],
    ['onto itself', 30, 30, [30]],
  ])('Shift+click extends %s from the last row clicked', (_, anchor, id, expected) => {
    expect(ids(extendTo(toggleRow(noSelection, anchor), shown, id))).toEqual(expected);
  });

  it('Shift+click keeps rows picked before and, without a shown anchor, picks one row', () => {
    const picked = toggleRow(toggleRow(noSelection, 50), 10);
    expect(ids(extendTo(picked, shown, 20))).toEqual([50, 10, 20]);
    // The anchor was filtered out of the table by a search.
    expect(ids(extendTo(toggleRow(noSelection, 99), shown, 20))).toEqual([99, 20]);
    expect(ids(extendTo(noSelection, shown, 40))).toEqual([40]);
  });
});

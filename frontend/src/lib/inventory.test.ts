import { describe, expect, it } from 'vitest';
import { clickHeader, indexCatalog, initialSort, shownProducts, type SortOrder } from './inventory';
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
  product(2, 'apple', { cost_price: 120, sell_price: 150 }),
  product(3, 'Apple', { cost_price: 60, sell_price: 80, barcodes: ['2000000000017', '6111111111111'] }),
  product(4, 'خبز', { cost_price: 8, sell_price: 10, in_quick_sell: true, barcodes: [] }),
  product(5, 'Olive oil', { cost_price: 60, sell_price: 700, barcodes: ['6130000000005'] }),
  product(6, 'Cola 1 L', {
    cost_price: 150,
    sell_price: 180,
    in_quick_sell: true,
    barcodes: ['5449000000996'],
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

import { describe, expect, it } from 'vitest';
import { indexCatalog, showLine } from './cart';
import { menuActions, menuPosition } from './contextMenu';
import type { Product } from './types';

const product = (id: number, track_stock: boolean): Product => ({
  id,
  name: `P${id}`,
  cost_price: 1,
  sell_price: 2,
  barcodes: [],
  track_stock,
  stock_qty: 5,
  in_quick_sell: true,
  is_weighable: false,
  sort_order: 0,
});
const index = indexCatalog([product(1, true), product(2, false)]);
const line = (id: number, isCustom = false) =>
  showLine(
    {
      id,
      quantity: 1,
      name: 'x',
      cost_price: 0,
      sell_price: 1,
      ...(isCustom ? { isCustom: true as const } : {}),
    },
    index,
  );

describe('entries', () => {
  it.each([
    ['empty cart', { kind: 'empty' } as const, false, ['custom_product', 'shortcuts']],
    [
      'empty space with lines',
      { kind: 'empty' } as const,
      true,
      ['finish_sale', 'debt_sale', 'custom_product', 'shortcuts'],
    ],
    [
      'tile tracking stock',
      { kind: 'quick-sell', product: product(1, true) } as const,
      true,
      ['edit_product', 'add_stock'],
    ],
    ['tile', { kind: 'quick-sell', product: product(2, false) } as const, true, ['edit_product']],
    ['custom line', { kind: 'cart-line', product: line(-1, true) } as const, true, ['sell_this_product']],
    [
      'line tracking stock',
      { kind: 'cart-line', product: line(1) } as const,
      true,
      ['sell_this_product', 'edit_product', 'add_stock', 'return_product', 'damage_declaration'],
    ],
    [
      'line',
      { kind: 'cart-line', product: line(2) } as const,
      true,
      ['sell_this_product', 'edit_product', 'return_product', 'damage_declaration'],
    ],
  ])('%s', (_name, target, hasLines, actions) =>
    expect(menuActions(target, index, hasLines)).toEqual(actions),
  );
});

describe('position', () => {
  const win = { width: 1280, height: 800 };
  it.each([
    [{ x: 100, y: 100 }, 4, { x: 100, y: 100 }],
    [{ x: 1270, y: 790 }, 4, { x: 1060, y: 624 }],
    [{ x: 1270, y: 790 }, 2, { x: 1060, y: 704 }],
    [{ x: 10, y: 790 }, 5, { x: 10, y: 584 }],
  ])('at %j with %d entries: %j', (mouse, n, place) => expect(menuPosition(mouse, win, n)).toEqual(place));
});

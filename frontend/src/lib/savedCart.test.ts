import { describe, expect, it } from 'vitest';
import {
  clearCart,
  keptTotal,
  newSaleId,
  readCart,
  writeCart,
  type CartStore,
  type SavedCart,
} from './savedCart';

function store(values: Record<string, string> = {}): CartStore & { values: Record<string, string> } {
  return {
    values,
    getItem: (k) => (k in values ? values[k] : null),
    setItem: (k, v) => {
      values[k] = v;
    },
    removeItem: (k) => {
      delete values[k];
    },
  };
}

const cart: SavedCart = {
  saleId: 'a1',
  lines: [
    { id: 4, quantity: 1.1, name: 'Viande', cost_price: 1000, sell_price: 1400, is_weighable: true },
    { id: -1, quantity: 2, isCustom: true, name: 'Custom #1', cost_price: 0, sell_price: 50 },
    // Two price labels of the product above: lines of their own.
    { id: 4, priceLabel: 1, quantity: 0.37393, name: 'Viande', cost_price: 1000, sell_price: 1400 },
    { id: 4, priceLabel: 2, quantity: 0.71357, name: 'Viande', cost_price: 1000, sell_price: 1400 },
  ],
  counter: 1,
  sending: false,
};

describe('the kept cart', () => {
  it('reads back what was written, sale id included', () => {
    const s = store();
    writeCart(s, cart);
    expect(readCart(s)).toEqual(cart);
    writeCart(s, { ...cart, sending: true });
    expect(readCart(s)?.sending).toBe(true);
  });

  it('leaves nothing for an empty cart, nor after a clear', () => {
    const s = store();
    writeCart(s, cart);
    writeCart(s, { ...cart, lines: [] });
    expect(s.values).toEqual({});
    writeCart(s, cart);
    clearCart(s);
    expect(readCart(s)).toBeNull();
  });

  it.each([
    ['nothing', undefined],
    ['not JSON', '{'],
    ['no sale id', JSON.stringify({ ...cart, saleId: '' })],
    ['no lines', JSON.stringify({ ...cart, lines: [] })],
    ['a line without a price', JSON.stringify({ ...cart, lines: [{ id: 1, quantity: 1, name: 'x' }] })],
    ['a line at zero', JSON.stringify({ ...cart, lines: [{ ...cart.lines[0], quantity: 0 }] })],
    ['a label numbered 0', JSON.stringify({ ...cart, lines: [{ ...cart.lines[2], priceLabel: 0 }] })],
    ['a label numbered "1"', JSON.stringify({ ...cart, lines: [{ ...cart.lines[2], priceLabel: '1' }] })],
    ['two labels of one number', JSON.stringify({ ...cart, lines: [cart.lines[2], cart.lines[2]] })],
    ['a list', '[]'],
  ])('offers nothing for %s', (_, text) => {
    expect(readCart(store(text === undefined ? {} : { openCart: text }))).toBeNull();
  });

  it('totals at the kept prices, each label at its price', () => {
    expect(keptTotal(cart)).toBe(1540 + 100 + 523.5 + 999);
  });

  // A cart kept by a version before price labels reads as it always did.
  it('reads a cart kept before price labels', () => {
    const older = {
      saleId: 'b2',
      lines: [{ id: 7, quantity: 3, name: 'Lait', cost_price: 60, sell_price: 80 }],
      counter: 0,
    };
    expect(readCart(store({ openCart: JSON.stringify(older) }))).toEqual({ ...older, sending: false });
  });

  it('makes 32-digit hex sale ids, a new one each time', () => {
    let n = 0;
    const id = newSaleId((b) => b.fill(++n));
    expect(id).toBe('01'.repeat(16));
    expect(newSaleId()).toMatch(/^[0-9a-f]{32}$/);
    expect(newSaleId()).not.toBe(newSaleId());
  });
});

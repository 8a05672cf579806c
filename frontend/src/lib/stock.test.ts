import { describe, expect, it } from 'vitest';
import { addedQuantity, damageQuantity, returnQuantity, stepField, withAddedStock } from './stock';
import type { Product } from './types';

describe('stepper', () => {
  it.each([
    ['', 1, false, '2'],
    ['', -1, false, '1'],
    ['', 1, true, '0.101'],
    ['', -1, true, '0.001'],
    ['0.25', -1, true, '0.15'],
    ['abc', 1, false, '2'],
    ['0', -1, false, '1'],
    ['5', -1, false, '4'],
    ['2.5', 1, false, '3.5'],
  ] as const)('%j stepped by %d (weighable %s) shows %j', (text, d, w, out) =>
    expect(stepField(text, d, w)).toBe(out),
  );
});

describe('quantities', () => {
  it.each([
    ['12', 12],
    ['0.5', 0.5],
    ['', null],
    ['0', null],
    ['-2', null],
    ['x', null],
  ])('add stock %j gives %j', (text, q) => expect(addedQuantity(text)).toBe(q));

  it.each([
    ['2', 2],
    ['', 1],
    ['0', 1],
    ['0.25', 0.25],
    ['-1', null],
  ])('damage %j gives %j', (text, q) => expect(damageQuantity(text)).toBe(q));

  it.each([
    ['2.7', false, 2],
    ['0.4', false, 1],
    ['', false, 1],
    ['', true, 0.001],
    ['0.25', true, 0.25],
    ['-2', false, null],
    ['-0.5', true, null],
  ])('return %j (weighable %s) gives %j', (text, w, q) => expect(returnQuantity(text, w)).toBe(q));

  it('adds to the stock and sends everything else again unchanged', () => {
    const record: Product = {
      id: 4,
      name: 'Rice',
      cost_price: 80,
      sell_price: 100,
      barcodes: ['6130000000001'],
      track_stock: true,
      stock_qty: 3,
      in_quick_sell: true,
      is_weighable: false,
      sort_order: 7,
    };
    const sent = withAddedStock(record, 12);
    expect(sent).toEqual({ ...record, stock_qty: 15 });
    expect(sent.barcodes).not.toBe(record.barcodes);
    expect(withAddedStock({ ...record, barcodes: null }, 1).barcodes).toEqual([]);
  });
});

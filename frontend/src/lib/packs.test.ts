import { describe, expect, it } from 'vitest';
import { addPiece } from './cart';
import { readPackQuantity, samePacks, unitsOfCode, withPack, withoutPack } from './packs';
import type { Product } from './types';

const water: Product = {
  id: 7,
  name: 'Water 1.5 L',
  cost_price: 20,
  sell_price: 30,
  barcodes: ['6130000000002'],
  packs: [
    { barcode: '6130000000019', quantity: 6 },
    { barcode: '6130000000026', quantity: 24 },
  ],
  track_stock: true,
  stock_qty: 100,
  in_quick_sell: false,
  is_weighable: false,
  sort_order: -1,
};

describe('packs', () => {
  it.each([
    ['6130000000002', 1],
    ['6130000000019', 6],
    ['6130000000026', 24],
  ])('a scan of %s is %d units', (code, units) => {
    expect(unitsOfCode(water, code)).toBe(units);
  });

  it('a product from an older backend, without packs, sells one unit a scan', () => {
    expect(unitsOfCode({ ...water, packs: undefined }, '6130000000019')).toBe(1);
  });

  it('a case and a bottle make one line of units', () => {
    let lines = addPiece([], water, unitsOfCode(water, '6130000000026'));
    lines = addPiece(lines, water, unitsOfCode(water, '6130000000002'));
    expect(lines).toHaveLength(1);
    expect(lines[0]!.quantity).toBe(25);
  });

  it.each([
    ['24', 24],
    [' 9999 ', 9999],
    ['1', null],
    ['10000', null],
    ['2.5', null],
    ['', null],
    ['douze', null],
  ])('reads the count %j as %j', (text, quantity) => {
    expect(readPackQuantity(text)).toBe(quantity);
  });

  it('adds, replaces and removes packs by code', () => {
    const packs = withPack(water.packs!, { barcode: '6130000000019', quantity: 12 });
    expect(packs.map((p) => p.quantity)).toEqual([24, 12]);
    expect(withoutPack(packs, '6130000000026')).toEqual([{ barcode: '6130000000019', quantity: 12 }]);
    expect(samePacks(packs, water.packs!)).toBe(false);
    expect(samePacks(water.packs!, water.packs!.slice())).toBe(true);
  });
});

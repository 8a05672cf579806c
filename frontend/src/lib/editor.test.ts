import { describe, expect, it } from 'vitest';
import { hasRightCheckDigit, readBarcode } from './barcode';
import {
  formOf,
  hasChanges,
  inStoreCode,
  lossPercent,
  newProductForm,
  productToSave,
  profitIndicator,
  profitPercent,
  stepStock,
  withBarcode,
  withoutBarcode,
  type EditForm,
} from './editor';
import type { Product } from './types';

const stored: Product = {
  id: 7,
  name: 'Lait',
  cost_price: 90,
  sell_price: 100,
  barcodes: ['6130793011632'],
  track_stock: true,
  stock_qty: 12,
  in_quick_sell: true,
  is_weighable: false,
  sort_order: 3,
};

const form = (fields: Partial<EditForm>): EditForm => ({ ...formOf(stored), ...fields });

describe('unsaved changes', () => {
  const snapshot = formOf(stored);
  const codes = ['6130793011632'];

  it.each<[string, EditForm | null, string[], boolean]>([
    ['no form open', null, codes, false],
    ['the form as loaded', form({}), codes, false],
    ['a price typed back to its old value', form({ cost_price: 90 }), codes, false],
    ['a cleared price', form({ cost_price: null }), codes, true],
    ['a cleared stock', form({ stock_qty: null }), codes, true],
    ['a new name', form({ name: 'Lait ' }), codes, true],
    ['a switch', form({ track_stock: false }), codes, true],
    ['a code added', form({}), [...codes, '2000000000017'], true],
    ['the codes emptied', form({}), [], true],
  ])('%s', (_, edited, barcodes, expected) => {
    expect(hasChanges(edited, snapshot, barcodes, codes)).toBe(expected);
  });

  it('sees codes in another order as a change', () => {
    const two = ['1111111111111', '2222222222222'];
    expect(hasChanges(snapshot, snapshot, [two[1], two[0]], two)).toBe(true);
  });

  it('sees a product started from a code as changed at once', () => {
    expect(hasChanges(newProductForm(), newProductForm(), ['6130793011632'], [])).toBe(true);
  });
});

describe('profit', () => {
  it.each<[number | null, number | null, number, string, boolean, number]>([
    [120, 100, -16.666666666666664, 'Loss: -17%', true, 17],
    [200, 199, -0.5, 'Loss: -1%', true, 1],
    [1000, 997, -0.3, 'Loss: -0%', true, 0],
    [0, 50, 100, '100%', false, 100],
    [0, 0, 0, '0%', false, 0],
    [null, null, 0, '0%', false, 0],
    [-5, 10, 100, '100%', false, 100],
    [80, 100, 25, '25%', false, 25],
    [100, 100, 0, '0%', false, 0],
    [3, 4, 33.33333333333333, '33%', false, 33],
    [200, 201, 0.5, '1%', false, 1],
    [100, null, -100, 'Loss: -100%', true, 100],
  ])('cost %j, price %j', (cost, sell, percent, text, loss, warning) => {
    const p = profitPercent(form({ cost_price: cost, sell_price: sell }));
    expect(p).toBeCloseTo(percent, 10);
    expect(profitIndicator(p)).toEqual({ text, loss });
    expect(lossPercent(p)).toBe(warning);
  });

  it('is 0 with no form open', () => {
    expect(profitPercent(null)).toBe(0);
  });
});

describe('barcodes', () => {
  it('appends a new code at the end and keeps a known one in place', () => {
    expect(withBarcode(['1', '2'], '3')).toEqual(['1', '2', '3']);
    expect(withBarcode(['1', '2'], '1')).toEqual(['1', '2']);
  });

  it('removes every copy of a code', () => {
    expect(withoutBarcode(['1', '2', '1'], '1')).toEqual(['2']);
  });

  it.each([
    [1765000000000, '2050000000003'],
    [1765432109876, '2054321098763'],
    [42, '2000000000428'],
  ])('makes an in-store code with its check digit from the clock %d', (now, code) => {
    expect(inStoreCode(now)).toBe(code);
    expect(readBarcode(inStoreCode(now))).toEqual({ code });
    expect(hasRightCheckDigit(code)).toBe(true);
  });
});

describe('saving', () => {
  it('sends the name as typed, cleared numbers as 0, a cleared minimum as null and no sort order', () => {
    const record = productToSave(
      form({ name: '  Lait ', cost_price: null, stock_qty: null, sell_price: 12.5, min_stock: null }),
      ['2', '1'],
    );
    expect(record).toEqual({
      id: 7,
      name: '  Lait ',
      cost_price: 0,
      sell_price: 12.5,
      barcodes: ['2', '1'],
      in_quick_sell: true,
      is_weighable: false,
      track_stock: true,
      stock_qty: 0,
      min_stock: null,
    });
    expect(productToSave(form({ min_stock: 0 }), ['1']).min_stock).toBe(0);
  });

  // The backend applies stock_qty minus loaded_stock to the stock as stored, so sales made
  // while the form was open are kept.
  it.each<[string, EditForm, EditForm | null, number | undefined]>([
    ['a stored product', form({ stock_qty: 15 }), formOf(stored), 12],
    ['a stock cleared when loaded', form({}), form({ stock_qty: null }), 0],
    ['no snapshot', form({}), null, undefined],
    ['the snapshot of another product', form({}), form({ id: 8 }), undefined],
    ['a new product', newProductForm(), newProductForm(), undefined],
  ])('sends the stock it loaded with %s', (_, edited, loaded, sent) => {
    expect(productToSave(edited, ['1'], loaded).loaded_stock).toBe(sent);
  });

  it.each<[number | null, 1 | -1, number]>([
    [5, -1, 4],
    [0, -1, 0],
    [0.4, -1, 0],
    [null, 1, 1],
    [2.5, 1, 3.5],
  ])('steps the stock %j by %d to %d', (quantity, step, expected) => {
    expect(stepStock(quantity, step)).toBe(expected);
  });
});

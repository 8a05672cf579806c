import { describe, expect, it } from 'vitest';
import { eanSymbol } from './ean';
import { labelEntries, symbolGeometry, thermalLayout, wrapLines } from './labels';
import { threshold } from './raster';
import type { Product } from './types';

function product(id: number, barcodes: string[] | null): Product {
  return {
    id,
    name: `P${id}`,
    cost_price: 1,
    sell_price: 2,
    barcodes,
    track_stock: false,
    stock_qty: 0,
    in_quick_sell: false,
    is_weighable: false,
    sort_order: 0,
  };
}

const gs1 = eanSymbol('5449000000996').symbol!;
const short = eanSymbol('96385074').symbol!;

describe('labelEntries', () => {
  const products = [
    product(1, ['5449000000996']),
    product(2, null),
    product(3, ['2050000000004']),
    product(4, ['12345', '96385074']),
  ];

  it('refuses barcode labels without a code that prints, each with its reason', () => {
    const { entries, refused } = labelEntries(products, 'barcode');
    expect(entries.map((e) => [e.product.id, e.symbol?.code])).toEqual([
      [1, '5449000000996'],
      [4, '96385074'],
    ]);
    expect(refused.map((r) => [r.product.id, r.code, r.fault])).toEqual([
      [2, '', 'none'],
      [3, '2050000000004', 'check_digit'],
    ]);
  });

  it('takes every product for shelf labels', () => {
    const { entries, refused } = labelEntries(products, 'shelf');
    expect(entries.map((e) => e.product.id)).toEqual([1, 2, 3, 4]);
    expect(entries.every((e) => e.symbol === undefined)).toBe(true);
    expect(refused).toEqual([]);
  });
});

describe('symbolGeometry', () => {
  it('places bars after the quiet zone and digits under their halves', () => {
    const long = symbolGeometry(gs1);
    expect(long.width).toBe(113);
    expect(long.bars[0]).toEqual({ x: 11, width: 1, guard: true });
    expect(long.bars.filter((bar) => bar.guard)).toHaveLength(6);
    expect(long.digits).toEqual([
      { text: '5', centre: 6.5 },
      { text: '449000', centre: 35 },
      { text: '000996', centre: 82 },
    ]);
    const eight = symbolGeometry(short);
    expect(eight.width).toBe(81);
    expect(eight.digits.map((d) => d.centre)).toEqual([24, 57]);
  });
});

describe('wrapLines', () => {
  const byLength = (text: string) => [...text].length;
  it.each([
    ['Milk 1L', 10, 2, ['Milk 1L']],
    ['Semoule fine 1 kg', 10, 2, ['Semoule', 'fine 1 kg']],
    ['Semoule fine extra 1 kg', 10, 2, ['Semoule', 'fine extr…']],
    ['  spaced   out  ', 20, 1, ['spaced out']],
    ['Huile Elio tournesol', 12, 1, ['Huile Elio…']],
    ['Superlongwordwithoutbreaks', 10, 2, ['Superlongw', 'ordwithou…']],
    ['حليب كامل الدسم لحلوى', 10, 2, ['حليب كامل', 'الدسم لحل…']],
    ['', 10, 2, []],
  ])('%j in %d columns, %d lines', (text, width, lines, expected) => {
    const result = wrapLines(text, width, lines, byLength);
    expect(result).toEqual(expected);
    expect(result.every((line) => byLength(line) <= width)).toBe(true);
  });
});

describe('thermalLayout', () => {
  // Paints the bars as the canvas does, reduces to one bit, and reads the middle of
  // each module back from the packed first row of the bars.
  function barsReadBack(width: number, geometry = symbolGeometry(gs1)): string {
    const layout = thermalLayout(width, geometry, 1);
    const height = 1;
    const data = new Uint8ClampedArray(width * height * 4).fill(255);
    const dot = layout.dotsPerModule;
    for (const bar of geometry.bars) {
      for (let x = layout.left + bar.x * dot; x < layout.left + (bar.x + bar.width) * dot; x++) {
        data.fill(0, x * 4, x * 4 + 3);
      }
    }
    const bits = threshold({ width, height, data });
    let modules = '';
    for (let m = 0; m < geometry.width; m++) {
      const x = layout.left + m * dot + Math.floor(dot / 2);
      modules += bits[x >> 3]! & (0x80 >> (x & 7)) ? '1' : '0';
    }
    return modules;
  }

  it.each([
    [128, 1],
    [384, 3],
    [576, 5],
    [832, 7],
  ])('at %d dots, %d dots a module, centred, reads back the pattern', (width, dots) => {
    const geometry = symbolGeometry(gs1);
    const layout = thermalLayout(width, geometry, 2);
    expect(layout.dotsPerModule).toBe(dots);
    expect(layout.left).toBeGreaterThanOrEqual(0);
    expect(layout.left + geometry.width * dots).toBeLessThanOrEqual(width);
    expect(barsReadBack(width)).toBe('0'.repeat(11) + gs1.modules + '0'.repeat(7));
  });

  it('stacks the name, the bars, the digits and the price without overlap', () => {
    const one = thermalLayout(384, symbolGeometry(gs1), 1);
    const two = thermalLayout(384, symbolGeometry(gs1), 2);
    expect(two.barsTop - one.barsTop).toBe(one.nameLineHeight);
    expect(two.height - one.height).toBe(one.nameLineHeight);
    expect(one.barsTop).toBeGreaterThanOrEqual(one.nameTop + one.nameLineHeight);
    expect(one.digitsBaseline - one.digitSize).toBeGreaterThanOrEqual(one.barsTop + one.barsHeight);
    expect(one.priceBaseline - one.priceSize).toBeGreaterThanOrEqual(one.digitsBaseline);
    expect(one.height).toBeGreaterThan(one.priceBaseline);
  });
});

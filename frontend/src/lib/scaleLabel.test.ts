import { describe, expect, it } from 'vitest';
import {
  itemCodeLength,
  layoutFault,
  layoutsText,
  readLayoutsText,
  quantityForPrice,
  type ScaleLayout,
} from './scaleLabel';

// The layouts, the labels they read, the price check digits and the items' codes are read
// from the cases the backend shares, in sharedRules.test.ts.

const layout = (pattern: string, price_decimals = 0): ScaleLayout => ({ pattern, price_decimals });

describe('scale labels', () => {
  it('refuses decimals a price label cannot carry', () => {
    expect(layoutFault(layout('22IIIIIPPPPPC', 1.5))).toBe('decimals');
  });

  it('counts the item code by its I run', () => {
    expect(itemCodeLength(layout('21IIIIIWWWWWC'))).toBe(5);
    expect(itemCodeLength(layout('23IIIISPPPPPC'))).toBe(4);
    expect(itemCodeLength(layout('2100000WWWWWC'))).toBe(0);
  });

  it.each([
    [350, 1200],
    [123.45, 980],
    [1, 3333],
    [999.99, 7],
  ])('a price label of %d DA at %d DA/kg totals its price to the centime', (price, perKg) => {
    const quantity = quantityForPrice(price, perKg);
    expect(Math.round(quantity * perKg * 100)).toBe(Math.round(price * 100));
  });
});

describe('scale label settings text', () => {
  it('reads one layout a line, with the price decimals after the pattern', () => {
    const text = '21IIIIIWWWWWC\n\n  22iiiiipppppc 2 \n23IIIISPPPPPC';
    const { layouts, faults } = readLayoutsText(text);
    expect(faults).toEqual([]);
    expect(layouts).toEqual([layout('21IIIIIWWWWWC'), layout('22IIIIIPPPPPC', 2), layout('23IIIISPPPPPC')]);
    expect(readLayoutsText(layoutsText(layouts)).layouts).toEqual(layouts);
  });

  it('names the line of each layout it refuses', () => {
    expect(readLayoutsText('21IIIIIWWWWWC\n21IIIIIWWWWW\n22IIIIIPPPPPC x\n22IIIIIPPPPPC 2 3').faults).toEqual(
      [
        { line: 2, fault: 'length' },
        { line: 3, fault: 'decimals' },
        { line: 4, fault: 'decimals' },
      ],
    );
  });
});

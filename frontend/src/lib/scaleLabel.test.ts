import { describe, expect, it } from 'vitest';
import {
  baseCodeOf,
  itemCodeLength,
  layoutFault,
  layoutsText,
  readLayoutsText,
  quantityForPrice,
  readScaleLabel,
  valueCheckDigit,
  type ScaleLayout,
} from './scaleLabel';

const layout = (pattern: string, price_decimals = 0): ScaleLayout => ({ pattern, price_decimals });
const shop = [
  layout('21IIIIIWWWWWC'),
  layout('22IIIIIPPPPPC', 2),
  layout('23IIIISPPPPPC'),
  layout('24IIIIISPPPPC'),
];

describe('scale labels', () => {
  // Check digits worked by hand: EAN-13 weights 1 and 3 from the left; price checks with
  // the 2-, 3, 5+, 5- weights.
  it.each([
    ['weight, 1.250 kg', '2112345012506', 'weight', 1.25, '2112345000008'],
    ['price in centimes, 123.45 DA', '2200042123455', 'price', 123.45, '2200042000008'],
    ['price with a 5-digit check, 14685 DA', '2312346146853', 'price', 14685, '2312340000007'],
    ['price with a 4-digit check, 2875 DA', '2412345928754', 'price', 2875, '2412345000009'],
  ])('%s', (_name, code, kind, value, baseCode) => {
    expect(readScaleLabel(code, shop)).toEqual({ kind, value, baseCode });
  });

  it.each([
    ['an in-store code of the editor', '2000000000015'],
    ['a prefix no layout has', '2512345012501'],
    ['a wrong final check digit', '2112345012507'],
    ['a wrong price check digit', '2312345146854'],
    ['a GS1 code', '5449000000996'],
    ['not 13 digits', '211234501250'],
  ])('%s is no label', (_name, code) => {
    expect(readScaleLabel(code, shop)).toBeNull();
  });

  it('computes price check digits as the GS1 tables give them', () => {
    expect(valueCheckDigit('2875')).toBe(9);
    expect(valueCheckDigit('14685')).toBe(6);
    expect(valueCheckDigit('0000')).toBe(0);
  });

  it.each([
    ['21IIIIIWWWWC', 'length'],
    ['21IIIIIWWWWWW', 'last_not_check'],
    ['2CIIIIIWWWWWC', 'last_not_check'],
    ['21IIIIIXWWWWC', 'unknown_character'],
    ['21IIIIIIIIIIC', 'no_value'],
    ['21IIIWWWPPPPC', 'weight_and_price'],
    ['21IIWWIIWWWWC', 'value_split'],
    ['2IIIISPPPPPPC', 'price_check_size'],
    ['21IIIPPPPPSIC', 'price_check_size'],
  ])('refuses the layout %s (%s)', (pattern, fault) => {
    expect(layoutFault(layout(pattern))).toBe(fault);
  });

  it('refuses decimals a price label cannot carry', () => {
    expect(layoutFault(layout('22IIIIIPPPPPC', 4))).toBe('decimals');
    expect(layoutFault(layout('22IIIIIPPPPPC', 1.5))).toBe('decimals');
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

describe('base code of an item', () => {
  // Check digits worked by hand, weights 1 and 3 from the left:
  // 2198765000002: 2+3+9+24+7+18+5 = 68, 10-8 = 2
  // 2300420000009: 2+9+0+0+4+6 = 21, 10-1 = 9
  // 2903171000009: 2+27+0+9+1+21+1 = 61, 10-1 = 9 (the fixed 1 after the item stays)
  it.each([
    ['21IIIIIWWWWWC', '98765', '2198765000002'],
    ['23IIIISPPPPPC', '0042', '2300420000009'],
    ['29IIII1PPPPPC', '0317', '2903171000009'],
  ])('%s with item %s', (pattern, item, code) => {
    expect(baseCodeOf(layout(pattern), item)).toEqual({ code });
  });

  it.each([
    ['2112345012506', 0, '12345'],
    ['2200042123455', 1, '00042'],
    ['2312346146853', 2, '1234'],
    ['2412345928754', 3, '12345'],
  ])('is the code a label %s of the item reads back to', (label, index, item) => {
    expect(baseCodeOf(shop[index]!, item).code).toBe(readScaleLabel(label, shop)!.baseCode);
  });

  it.each([
    ['', 'length'],
    ['1234', 'length'],
    ['123456', 'length'],
    ['12a45', 'not_digits'],
    ['-1234', 'not_digits'],
    ['１２３４５', 'not_digits'],
  ])('refuses the item code "%s" for a 5-digit run (%s)', (item, fault) => {
    expect(itemCodeLength(shop[0]!)).toBe(5);
    expect(baseCodeOf(shop[0]!, item)).toEqual({ fault });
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

import { describe, expect, it } from 'vitest';
import { barRuns, eanSymbol, printableCode, type EanSymbol } from './ean';

// The odd set as printed in the symbology's tables; the test reads the bars back with it.
const L = [
  '0001101',
  '0011001',
  '0010011',
  '0111101',
  '0100011',
  '0110001',
  '0101111',
  '0111011',
  '0110111',
  '0001011',
];
const invert = (s: string) => [...s].map((m) => (m === '1' ? '0' : '1')).join('');
const R = L.map(invert);
const G = R.map((r) => [...r].reverse().join(''));
const PARITY = [
  'LLLLLL',
  'LLGLGG',
  'LLGGLG',
  'LLGGGL',
  'LGLLGG',
  'LGGLLG',
  'LGGGLL',
  'LGLGLG',
  'LGLGGL',
  'LGGLGL',
];

// Reads a pattern back the way a scanner does: guards, then each 7-module digit by its
// set, and for an EAN-13 the first digit from the left half's parity.
function decode(modules: string): string {
  const side = modules.length === 95 ? 6 : 4;
  expect(modules.length).toBe(side * 14 + 11);
  expect(modules.slice(0, 3)).toBe('101');
  expect(modules.slice(3 + 7 * side, 8 + 7 * side)).toBe('01010');
  expect(modules.slice(-3)).toBe('101');
  let digits = '';
  let parity = '';
  for (let i = 0; i < side * 2; i++) {
    const at = i < side ? 3 + 7 * i : 8 + 7 * i;
    const chunk = modules.slice(at, at + 7);
    const sets = i < side ? { L, G } : { R };
    const found = Object.entries(sets).find(([, set]) => set.includes(chunk));
    expect(found, `digit ${i} (${chunk})`).toBeDefined();
    const [name, set] = found!;
    digits += String(set.indexOf(chunk));
    if (i < side) parity += name;
  }
  if (side === 4) {
    expect(parity).toBe('LLLL');
    return digits;
  }
  expect(PARITY).toContain(parity);
  return String(PARITY.indexOf(parity)) + digits;
}

function symbolOf(code: string): EanSymbol {
  const reading = eanSymbol(code);
  expect(reading.fault).toBeUndefined();
  return reading.symbol!;
}

describe('eanSymbol', () => {
  it('draws an EAN-8 exactly as the tables give it', () => {
    expect(symbolOf('96385074').modules).toBe(
      '101' + L[9] + L[6] + L[3] + L[8] + '01010' + R[5] + R[0] + R[7] + R[4] + '101',
    );
  });

  it.each([
    // A GS1 code, an in-store code, a UPC-A kept in its 13-digit form (all L), and first
    // digits that choose the G-heaviest parities.
    ['5449000000996', 'LGGLLG'],
    ['2050000000003', 'LLGGLG'],
    ['0036000291452', 'LLLLLL'],
    ['9780201379624', 'LGGLGL'],
    ['6130000000015', 'LGGGLL'],
  ])('draws %s in 95 modules that read back to the same code', (code, parity) => {
    const symbol = symbolOf(code);
    expect(decode(symbol.modules)).toBe(code);
    const left = symbol.modules.slice(3, 45);
    expect([...parity].map((set, i) => (set === 'G' ? G : L)[Number(code[i + 1])]).join('')).toBe(left);
    expect(symbol.quiet).toEqual({ left: 11, right: 7 });
  });

  it('groups the digits as printed: the first apart, then six under each half', () => {
    expect(symbolOf('5449000000996').groups).toEqual([
      { text: '5', from: -8, to: -1 },
      { text: '449000', from: 3, to: 45 },
      { text: '000996', from: 50, to: 92 },
    ]);
    expect(symbolOf('96385074').groups.map((g) => g.text)).toEqual(['9638', '5074']);
    expect(symbolOf('96385074').guards).toEqual([
      { from: 0, to: 3 },
      { from: 31, to: 36 },
      { from: 64, to: 67 },
    ]);
  });

  it.each([
    ['5449000000997', 'check_digit'],
    ['96385075', 'check_digit'],
    ['036000291452', 'length'],
    ['123456789', 'length'],
    ['', 'not_digits'],
    ['54490000 0996', 'not_digits'],
  ])('refuses %j: %s', (code, fault) => {
    expect(eanSymbol(code)).toEqual({ fault });
  });
});

describe('barRuns', () => {
  it('gives each bar its start and width in modules', () => {
    expect(barRuns('1010011101')).toEqual([
      { from: 0, width: 1 },
      { from: 2, width: 1 },
      { from: 5, width: 3 },
      { from: 9, width: 1 },
    ]);
    // An EAN-13 always has 30 bars: two per digit and two per guard.
    expect(barRuns(symbolOf('5449000000996').modules)).toHaveLength(30);
  });
});

describe('printableCode', () => {
  it('takes the first code that prints, else says why the first one does not', () => {
    expect(printableCode(['2050000000004', '5449000000996']).symbol?.code).toBe('5449000000996');
    expect(printableCode(['2050000000004', '1234'])).toEqual({ fault: 'check_digit' });
    expect(printableCode([])).toEqual({ fault: 'none' });
    expect(printableCode(null)).toEqual({ fault: 'none' });
  });
});

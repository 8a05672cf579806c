// The bars of EAN-13 and EAN-8 codes, for printing labels. A module is the narrowest
// bar or space; the pattern is a string of them, '1' a bar, '0' a space, guards
// included, quiet zones not. The till keeps a UPC-A code in its 13-digit form, which is
// the same bars as the UPC-A symbol, so it prints as an EAN-13.

import { hasRightCheckDigit } from './barcode';

export type EanFault = 'not_digits' | 'length' | 'check_digit';

export interface EanSymbol {
  code: string;
  modules: string;
  // Blank modules that must stay clear of print on each side for a scanner to find the ends.
  quiet: { left: number; right: number };
  // Where each digit group sits: the first digit of an EAN-13 stands in the left quiet
  // zone; each half's digits sit under their bars. Module offsets into `modules`.
  groups: { text: string; from: number; to: number }[];
  // The start, centre and end guards, drawn longer than the digits' bars.
  guards: { from: number; to: number }[];
}

export type EanReading = { symbol: EanSymbol; fault?: undefined } | { symbol?: undefined; fault: EanFault };

// The left-hand odd set (L) of each digit; the right-hand set (R) is its complement and
// the even set (G) is R read backwards.
const L_SET = [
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
const R_SET = L_SET.map((l) => [...l].map((m) => (m === '1' ? '0' : '1')).join(''));
const G_SET = R_SET.map((r) => [...r].reverse().join(''));

// An EAN-13's first digit is not drawn: it chooses which of the left six use G.
const FIRST_DIGIT_SETS = [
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

const EDGE_GUARD = '101';
const CENTRE_GUARD = '01010';

function half(digits: string, sets: string): string {
  return [...digits]
    .map((d, i) => (sets[i] === 'G' ? G_SET : sets[i] === 'R' ? R_SET : L_SET)[Number(d)])
    .join('');
}

export function eanSymbol(code: string): EanReading {
  if (!/^\d+$/.test(code)) return { fault: 'not_digits' };
  if (code.length !== 13 && code.length !== 8) return { fault: 'length' };
  if (!hasRightCheckDigit(code)) return { fault: 'check_digit' };
  const long = code.length === 13;
  const body = long ? code.slice(1) : code;
  const side = body.length / 2;
  const leftSets = long ? FIRST_DIGIT_SETS[Number(code[0])]! : 'L'.repeat(side);
  const modules =
    EDGE_GUARD +
    half(body.slice(0, side), leftSets) +
    CENTRE_GUARD +
    half(body.slice(side), 'R'.repeat(side)) +
    EDGE_GUARD;
  const centre = 3 + 7 * side;
  const end = modules.length;
  const groups = [
    { text: body.slice(0, side), from: 3, to: centre },
    { text: body.slice(side), from: centre + 5, to: end - 3 },
  ];
  if (long) groups.unshift({ text: code[0]!, from: -8, to: -1 });
  return {
    symbol: {
      code,
      modules,
      quiet: long ? { left: 11, right: 7 } : { left: 7, right: 7 },
      groups,
      guards: [
        { from: 0, to: 3 },
        { from: centre, to: centre + 5 },
        { from: end - 3, to: end },
      ],
    },
  };
}

// The bars as runs of adjacent '1' modules: the rectangles to draw.
export function barRuns(modules: string): { from: number; width: number }[] {
  const runs: { from: number; width: number }[] = [];
  for (const match of modules.matchAll(/1+/g)) runs.push({ from: match.index, width: match[0].length });
  return runs;
}

// The first of a product's codes that prints as a barcode, or why none does: the reason
// of its first code, or 'none' when it has no code at all.
export function printableCode(
  codes: readonly string[] | null,
): EanReading | { symbol?: undefined; fault: 'none' } {
  const list = codes ?? [];
  if (list.length === 0) return { fault: 'none' };
  const readings = list.map(eanSymbol);
  return readings.find((reading) => reading.symbol) ?? readings[0]!;
}

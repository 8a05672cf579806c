// Labels printed by a shop's label scale: an EAN-13 whose digits hold the article and its
// weight or price. Each shop's scale writes its own layout, given as a 13-character
// pattern: fixed digits for the prefix, I the article, W the weight in grams, P the
// price, S a check digit over the price or weight, C the code's check digit.

import { hasRightCheckDigit } from './barcode';

export interface ScaleLayout {
  pattern: string;
  // Decimals the price digits carry: 0 for whole dinars.
  price_decimals: number;
}

export type LayoutFault =
  | 'length'
  | 'last_not_check'
  | 'unknown_character'
  | 'no_value'
  | 'weight_and_price'
  | 'value_split'
  | 'price_check_size'
  | 'decimals';

export interface ScaleReading {
  // The product's own code: the label with its value (and value check) set to 0.
  baseCode: string;
  kind: 'weight' | 'price';
  // Kilograms for a weight, dinars for a price.
  value: number;
}

const LAYOUT_CHARACTERS = /^[0-9IWPSC]+$/;

// Why a layout cannot be used, or null when it can.
export function layoutFault(layout: ScaleLayout): LayoutFault | null {
  const { pattern } = layout;
  if (pattern.length !== 13) return 'length';
  if (!LAYOUT_CHARACTERS.test(pattern)) return 'unknown_character';
  if (pattern[12] !== 'C' || pattern.indexOf('C') !== 12) return 'last_not_check';
  const hasWeight = pattern.includes('W');
  const hasPrice = pattern.includes('P');
  if (!hasWeight && !hasPrice) return 'no_value';
  if (hasWeight && hasPrice) return 'weight_and_price';
  const value = valueField(pattern);
  if (!/^[WP]+$/.test(pattern.slice(value.start, value.end))) return 'value_split';
  const checks = [...pattern].filter((c) => c === 'S').length;
  if (checks > 1) return 'price_check_size';
  if (checks === 1 && (![4, 5].includes(value.end - value.start) || !/S[WP]/.test(pattern))) {
    return 'price_check_size';
  }
  if (!Number.isInteger(layout.price_decimals) || layout.price_decimals < 0 || layout.price_decimals > 3) {
    return 'decimals';
  }
  return null;
}

function valueField(pattern: string): { start: number; end: number } {
  const start = pattern.search(/[WP]/);
  const end = Math.max(pattern.lastIndexOf('W'), pattern.lastIndexOf('P')) + 1;
  return { start, end };
}

// Products of a digit under the weights that price check digits use: "2-", "3", "5+"
// and "5-" of the GS1 tables.
const TWO_MINUS = [0, 2, 4, 6, 8, 9, 1, 3, 5, 7];
const THREE = [0, 3, 6, 9, 2, 5, 8, 1, 4, 7];
const FIVE_PLUS = [0, 5, 1, 6, 2, 7, 3, 8, 4, 9];
const FIVE_MINUS = [0, 5, 9, 4, 8, 3, 7, 2, 6, 1];

// The check digit over a 4- or 5-digit price (or weight) field.
export function valueCheckDigit(digits: string): number {
  const d = [...digits].map(Number);
  if (d.length === 4) {
    const sum = TWO_MINUS[d[0]!]! + TWO_MINUS[d[1]!]! + THREE[d[2]!]! + FIVE_MINUS[d[3]!]!;
    return (sum * 3) % 10;
  }
  const sum =
    FIVE_PLUS[d[0]!]! + TWO_MINUS[d[1]!]! + FIVE_MINUS[d[2]!]! + FIVE_PLUS[d[3]!]! + TWO_MINUS[d[4]!]!;
  return FIVE_MINUS.indexOf((10 - (sum % 10)) % 10);
}

function eanCheckDigit(first12: string): string {
  let sum = 0;
  for (let i = 0; i < 12; i++) sum += Number(first12[i]) * (i % 2 === 0 ? 1 : 3);
  return String((10 - (sum % 10)) % 10);
}

function readWith(code: string, layout: ScaleLayout): ScaleReading | null {
  const { pattern } = layout;
  for (let i = 0; i < 12; i++) {
    if (/\d/.test(pattern[i]!) && pattern[i] !== code[i]) return null;
  }
  const { start, end } = valueField(pattern);
  const digits = code.slice(start, end);
  const check = pattern.indexOf('S');
  if (check >= 0 && Number(code[check]) !== valueCheckDigit(digits)) return null;
  const base = [...code.slice(0, 12)].map((c, i) => ('WPS'.includes(pattern[i]!) ? '0' : c)).join('');
  const weight = soldByWeight(layout);
  return {
    baseCode: base + eanCheckDigit(base),
    kind: weight ? 'weight' : 'price',
    value: weight ? Number(digits) / 1000 : Number(digits) / 10 ** layout.price_decimals,
  };
}

// The label a scanned code is, by the first layout it fits; null when it fits none. Only
// asked when no product has the code itself, so exact codes always come first.
export function readScaleLabel(code: string, layouts: readonly ScaleLayout[]): ScaleReading | null {
  if (!/^\d{13}$/.test(code) || !hasRightCheckDigit(code)) return null;
  for (const layout of layouts) {
    if (layoutFault(layout) !== null) continue;
    const reading = readWith(code, layout);
    if (reading) return reading;
  }
  return null;
}

// A weight layout's labels sell their product by weight.
export function soldByWeight(layout: ScaleLayout): boolean {
  return layout.pattern.includes('W');
}

export type ItemCodeFault = 'not_digits' | 'length';
export type BaseCode = { code: string; fault?: undefined } | { code?: undefined; fault: ItemCodeFault };

// The item code's digits: as many as the layout has I characters.
export function itemCodeLength(layout: ScaleLayout): number {
  return [...layout.pattern].filter((c) => c === 'I').length;
}

// The code a product carries for the labels of one item: the layout's fixed digits, the
// item code in its I run, 0 for the value and its check, and the check digit. Any label of
// that item reads back to this code.
export function baseCodeOf(layout: ScaleLayout, itemCode: string): BaseCode {
  if (!/^\d*$/.test(itemCode)) return { fault: 'not_digits' };
  if (itemCode.length !== itemCodeLength(layout)) return { fault: 'length' };
  let next = 0;
  const base = [...layout.pattern.slice(0, 12)]
    .map((c) => (c === 'I' ? itemCode[next++]! : /\d/.test(c) ? c : '0'))
    .join('');
  return { code: base + eanCheckDigit(base) };
}

// The quantity in kilograms that a price label stands for, with as few decimals as keep
// the line's total equal to the label's price to the centime.
export function quantityForPrice(price: number, pricePerKg: number): number {
  if (!(pricePerKg > 0)) return 0;
  const exact = price / pricePerKg;
  for (let decimals = 3; decimals <= 12; decimals++) {
    const q = Number(exact.toFixed(decimals));
    if (Math.round(q * pricePerKg * 100) === Math.round(price * 100)) return q;
  }
  return exact;
}

// The settings' text: one layout a line, its pattern, then the price's decimals when the
// layout has any ("22IIIIIPPPPPC 2"). Blank lines are skipped.
export function layoutsText(layouts: readonly ScaleLayout[]): string {
  return layouts.map((l) => (l.price_decimals ? `${l.pattern} ${l.price_decimals}` : l.pattern)).join('\n');
}

export interface LayoutLineFault {
  line: number; // from 1
  fault: LayoutFault;
}

export function readLayoutsText(text: string): { layouts: ScaleLayout[]; faults: LayoutLineFault[] } {
  const layouts: ScaleLayout[] = [];
  const faults: LayoutLineFault[] = [];
  text.split('\n').forEach((raw, i) => {
    const words = raw.trim().toUpperCase().split(/\s+/).filter(Boolean);
    if (words.length === 0) return;
    const decimals = words.length > 1 ? Number(words[1]) : 0;
    const layout = { pattern: words[0]!, price_decimals: decimals };
    const fault = words.length > 2 ? 'decimals' : layoutFault(layout);
    if (fault) faults.push({ line: i + 1, fault });
    else layouts.push(layout);
  });
  return { layouts, faults };
}

// What goes on a label, free of the page: which products get one, where the bars and
// digits of a code sit, a name cut to the lines it may take, and the layout of a label
// drawn at a thermal printer's width.

import { barRuns, printableCode, type EanFault, type EanSymbol } from './ean';
import type { LabelKind } from './labelSheets';
import type { Product } from './types';

export interface LabelEntry {
  product: Product;
  // Barcode labels only.
  symbol?: EanSymbol;
}

// The nominal module of EAN symbols (magnification 100%): an EAN-13 is 37.29 mm wide
// with its quiet zones, which every sheet's labels have room for.
export const MODULE_MM = 0.33;

export type LabelFault = EanFault | 'none';

export interface Refusal {
  product: Product;
  code: string;
  fault: LabelFault;
}

// Shelf labels take every product; barcode labels only those with a code that prints.
export function labelEntries(
  products: readonly Product[],
  kind: LabelKind,
): { entries: LabelEntry[]; refused: Refusal[] } {
  if (kind === 'shelf') return { entries: products.map((product) => ({ product })), refused: [] };
  const entries: LabelEntry[] = [];
  const refused: Refusal[] = [];
  for (const product of products) {
    const reading = printableCode(product.barcodes);
    if (reading.symbol) entries.push({ product, symbol: reading.symbol });
    else refused.push({ product, code: product.barcodes?.[0] ?? '', fault: reading.fault });
  }
  return { entries, refused };
}

// A code's drawing in modules, quiet zones included, from its left edge.
export interface SymbolGeometry {
  width: number;
  bars: { x: number; width: number; guard: boolean }[];
  digits: { text: string; centre: number }[];
}

export function symbolGeometry(symbol: EanSymbol): SymbolGeometry {
  const offset = symbol.quiet.left;
  const inGuard = (module: number) => symbol.guards.some((g) => module >= g.from && module < g.to);
  return {
    width: offset + symbol.modules.length + symbol.quiet.right,
    bars: barRuns(symbol.modules).map((run) => ({
      x: offset + run.from,
      width: run.width,
      guard: inGuard(run.from),
    })),
    digits: symbol.groups.map((group) => ({
      text: group.text,
      centre: offset + (group.from + group.to) / 2,
    })),
  };
}

const ELLIPSIS = '…';

// A text in at most `maxLines` lines of at most `maxWidth` (as `measure` gives widths),
// broken between words, or within a word too long for a line; what does not fit ends
// the last line with an ellipsis.
export function wrapLines(
  text: string,
  maxWidth: number,
  maxLines: number,
  measure: (text: string) => number,
): string[] {
  const words = text.trim().split(/\s+/).filter(Boolean);
  const lines: string[] = [];
  let line = '';
  const fits = (candidate: string) => measure(candidate) <= maxWidth;
  for (const word of words) {
    const joined = line === '' ? word : `${line} ${word}`;
    if (fits(joined)) {
      line = joined;
      continue;
    }
    if (line !== '') lines.push(line);
    line = word;
    // A word wider than a line is cut where it stops fitting.
    while (!fits(line) && [...line].length > 1) {
      const chars = [...line];
      let cut = chars.length - 1;
      while (cut > 1 && !fits(chars.slice(0, cut).join(''))) cut--;
      lines.push(chars.slice(0, cut).join(''));
      line = chars.slice(cut).join('');
    }
  }
  if (line !== '') lines.push(line);
  if (lines.length <= maxLines) return lines;
  const kept = lines.slice(0, maxLines - 1);
  let last = [...lines.slice(maxLines - 1).join(' ')];
  while (last.length > 0 && !fits(last.join('').trimEnd() + ELLIPSIS)) last = last.slice(0, -1);
  return [...kept, last.join('').trimEnd() + ELLIPSIS];
}

// A barcode label drawn for a thermal printer `width` dots wide, in dots: each module a
// whole number of dots, so that every bar prints at its exact width.
export interface ThermalLayout {
  width: number;
  height: number;
  dotsPerModule: number;
  left: number;
  margin: number;
  nameSize: number;
  nameLineHeight: number;
  nameTop: number;
  barsTop: number;
  barsHeight: number;
  guardsHeight: number;
  digitSize: number;
  digitsBaseline: number;
  priceSize: number;
  priceBaseline: number;
}

export function thermalLayout(width: number, geometry: SymbolGeometry, nameLines: number): ThermalLayout {
  const dotsPerModule = Math.max(1, Math.floor(width / geometry.width));
  const margin = Math.round(width / 32);
  const nameSize = Math.round(width / 15);
  const nameLineHeight = Math.round(nameSize * 1.3);
  const nameTop = margin;
  const barsTop = nameTop + nameLines * nameLineHeight + margin;
  const barsHeight = 40 * dotsPerModule;
  const guardsHeight = barsHeight + 5 * dotsPerModule;
  const digitSize = 9 * dotsPerModule;
  const digitsBaseline = barsTop + barsHeight + digitSize;
  const priceSize = Math.round(width / 9);
  const priceBaseline = digitsBaseline + margin + priceSize;
  return {
    width,
    height: priceBaseline + margin * 2,
    dotsPerModule,
    left: Math.floor((width - geometry.width * dotsPerModule) / 2),
    margin,
    nameSize,
    nameLineHeight,
    nameTop,
    barsTop,
    barsHeight,
    guardsHeight,
    digitSize,
    digitsBaseline,
    priceSize,
    priceBaseline,
  };
}

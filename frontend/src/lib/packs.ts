// Pack barcodes: the code on a case of 24 bottles or a tray of 30 eggs sells that many
// units in one scan.

import type { Pack, Product } from './types';

export const LARGEST_PACK = 9999;

// The units one scan of `code` stands for: a pack's count, else 1.
export function unitsOfCode(product: Product, code: string): number {
  return product.packs?.find((pack) => pack.barcode === code)?.quantity ?? 1;
}

// A pack's count as typed: a whole number from 2 to 9999, else null.
export function readPackQuantity(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const quantity = Number(trimmed);
  return quantity >= 2 && quantity <= LARGEST_PACK ? quantity : null;
}

export function withPack(packs: readonly Pack[], pack: Pack): Pack[] {
  return [...packs.filter((p) => p.barcode !== pack.barcode), pack];
}

export function withoutPack(packs: readonly Pack[], code: string): Pack[] {
  return packs.filter((p) => p.barcode !== code);
}

export function samePacks(a: readonly Pack[], b: readonly Pack[]): boolean {
  return (
    a.length === b.length && a.every((p, i) => p.barcode === b[i]!.barcode && p.quantity === b[i]!.quantity)
  );
}

// The page's copy of the catalogue brought up to date with some of its products, read
// again after a change to them alone (an import), rather than the whole catalogue, or
// without the products the store no longer has.

import type { Product } from './types';

// Both lists in id order, as the backend gives them: each fresh product takes the place
// of the one with its id, or joins in order. The answer is in id order too.
export function withFreshProducts(catalog: readonly Product[], fresh: readonly Product[]): Product[] {
  const merged: Product[] = [];
  let i = 0;
  let j = 0;
  while (i < catalog.length || j < fresh.length) {
    const kept = catalog[i];
    const next = fresh[j];
    if (next === undefined || (kept !== undefined && kept.id < next.id)) {
      merged.push(kept!);
      i++;
    } else {
      merged.push(next);
      if (kept !== undefined && kept.id === next.id) i++;
      j++;
    }
  }
  return merged;
}

// The catalogue without the products of these ids, in its order.
export function withoutProducts(catalog: readonly Product[], ids: readonly number[]): Product[] {
  const gone = new Set(ids);
  return catalog.filter((product) => !gone.has(product.id));
}

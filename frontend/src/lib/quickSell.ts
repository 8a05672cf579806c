// The quick-sell panel's tiles: the marked products in their stored order, or a search
// over the whole catalogue; and the reordering that a drag and drop makes.

import type { Product } from './types';

export const MIN_PANEL_WIDTH = 160;
export const MAX_PANEL_WIDTH = 800;

// Marked products by sort order; equal orders keep the catalogue's order (sort is stable).
export function quickSellList(products: readonly Product[]): Product[] {
  return products.filter((p) => p.in_quick_sell).sort((a, b) => a.sort_order - b.sort_order);
}

// The search text is taken as typed; only a text of blanks counts as no search.
export function shownTiles(products: readonly Product[], list: Product[], search: string): Product[] {
  if (search.trim() === '') return list;
  const needle = search.toLowerCase();
  return products.filter((p) => p.name.toLowerCase().includes(needle));
}

// The list's ids after moving `dragged` onto `target`: forward it lands just after the
// target, backward just before. Null when nothing moves.
export function reorder(list: readonly Product[], dragged: number, target: number): number[] | null {
  const ids = list.map((p) => p.id);
  const from = ids.indexOf(dragged);
  const to = ids.indexOf(target);
  if (from < 0 || to < 0 || from === to) return null;
  ids.splice(from, 1);
  ids.splice(to, 0, dragged);
  return ids;
}

// The catalogue copy with each listed product's sort order set to its position.
export function withSortOrder(products: readonly Product[], ids: readonly number[]): Product[] {
  const position = new Map(ids.map((id, i) => [id, i]));
  return products.map((p) => {
    const order = position.get(p.id);
    return order === undefined ? p : { ...p, sort_order: order };
  });
}

// The panel width for a mouse at `x` in a window `innerWidth` wide, or null when it
// falls outside the bounds.
export function widthAt(innerWidth: number, x: number): number | null {
  const width = innerWidth - x;
  return width > MIN_PANEL_WIDTH && width < MAX_PANEL_WIDTH ? width : null;
}

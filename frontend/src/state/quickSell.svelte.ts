// The quick-sell panel: width, search text and the drag under way.

import { quickSellList, reorder, shownTiles, widthAt } from '../lib/quickSell';
import { backend } from '../lib/api';
import type { Product } from '../lib/types';

// What the panel needs from the rest of the page.
export interface QuickSellDeps {
  products(): readonly Product[];
  // Shows the tiles in the new order at once.
  reorder(ids: readonly number[]): void;
  // The stored width, read once at start.
  storedWidth: number;
  storeWidth(width: number): void;
}

export class QuickSellState {
  width = $state(0);
  lastWidth = $state(0);
  resizing = $state(false);
  search = $state('');
  draggedId = $state<number | null>(null);
  overId = $state<number | null>(null);

  readonly #deps: QuickSellDeps;
  readonly list: Product[];
  readonly tiles: Product[];

  constructor(deps: QuickSellDeps) {
    this.#deps = deps;
    this.width = deps.storedWidth;
    this.lastWidth = deps.storedWidth;
    this.list = $derived(quickSellList(deps.products()));
    this.tiles = $derived(shownTiles(deps.products(), this.list, this.search));
  }

  toggle = (): void => {
    if (this.width === 0) {
      this.width = this.lastWidth;
    } else {
      this.lastWidth = this.width;
      this.width = 0;
    }
  };

  resizeTo(innerWidth: number, x: number): void {
    const width = widthAt(innerWidth, x);
    if (width === null) return;
    this.width = width;
    this.lastWidth = width;
    this.#deps.storeWidth(width);
  }

  drop = (targetId: number): void => {
    this.overId = null;
    const dragged = this.draggedId;
    this.draggedId = null;
    if (dragged === null) return;
    const ids = reorder(this.list, dragged, targetId);
    if (ids === null) return;
    this.#deps.reorder(ids);
    backend()
      .UpdateQuickSellOrder(ids)
      .catch(() => {});
  };
}

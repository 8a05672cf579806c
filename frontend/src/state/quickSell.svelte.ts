// The quick-sell panel: width, search text and the drag under way.

import { quickSellList, reorder, shownTiles, widthAt, withSortOrder } from '../lib/quickSell';
import { backend } from '../lib/api';
import type { Product } from '../lib/types';
import type { CatalogState } from './catalog.svelte';
import type { PreferencesState } from './preferences.svelte';

export class QuickSellState {
  width = $state(0);
  lastWidth = $state(0);
  resizing = $state(false);
  search = $state('');
  draggedId = $state<number | null>(null);
  overId = $state<number | null>(null);

  readonly #catalog: CatalogState;
  readonly #prefs: PreferencesState;
  readonly list: Product[];
  readonly tiles: Product[];

  constructor(catalog: CatalogState, prefs: PreferencesState) {
    this.#catalog = catalog;
    this.#prefs = prefs;
    this.width = prefs.quickSellWidth;
    this.lastWidth = prefs.quickSellWidth;
    this.list = $derived(quickSellList(catalog.products));
    this.tiles = $derived(shownTiles(catalog.products, this.list, this.search));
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
    this.#prefs.setQuickSellWidth(width);
  }

  drop = (targetId: number): void => {
    this.overId = null;
    const dragged = this.draggedId;
    this.draggedId = null;
    if (dragged === null) return;
    const ids = reorder(this.list, dragged, targetId);
    if (ids === null) return;
    this.#catalog.products = withSortOrder(this.#catalog.products, ids);
    backend()
      .UpdateQuickSellOrder(ids)
      .catch(() => {});
  };
}

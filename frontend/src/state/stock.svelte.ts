// The add-stock, damage and return dialogs.

import { backend, errorText } from '../lib/api';
import type { ShownLine } from '../lib/cart';
import { addedQuantity, damageQuantity, returnQuantity, withAddedStock } from '../lib/stock';
import type { Product } from '../lib/types';
import type { CartState } from './cart.svelte';
import type { CatalogState } from './catalog.svelte';

export interface LineDialog {
  line: { id: number; name: string; is_weighable: boolean; quantity: number };
  quantity: string;
  reason: string;
}

export class StockState {
  addStock = $state<{ product: Product; quantity: string } | null>(null);
  damage = $state<LineDialog | null>(null);
  returning = $state<LineDialog | null>(null);

  readonly #catalog: CatalogState;
  readonly #cart: CartState;
  readonly #loadCatalog: () => Promise<void>;
  // A second Enter while a call is on its way would record the same change twice.
  #busy = false;

  constructor(catalog: CatalogState, cart: CartState, loadCatalog: () => Promise<void>) {
    this.#catalog = catalog;
    this.#cart = cart;
    this.#loadCatalog = loadCatalog;
  }

  openAddStockDialog = (product: Product): void => {
    this.addStock = { product, quantity: '' };
  };

  openDamageDialog = (line: ShownLine): void => {
    this.damage = { line: { ...line }, quantity: String(line.quantity), reason: '' };
  };

  openReturnDialog = (line: ShownLine): void => {
    const inCart = this.#cart.shownLine(line.id);
    const quantity = inCart ? String(inCart.quantity) : line.is_weighable ? '0.001' : '1';
    this.returning = { line: { ...line }, quantity, reason: '' };
  };

  // Runs one backend change at a time; a confirm while one runs is dropped.
  async #once(work: () => Promise<void>): Promise<void> {
    if (this.#busy) return;
    this.#busy = true;
    try {
      await work();
    } finally {
      this.#busy = false;
    }
  }

  confirmAddStock = (): Promise<void> =>
    this.#once(async () => {
      const dialog = this.addStock;
      if (!dialog) return;
      const q = addedQuantity(dialog.quantity);
      const record = this.#catalog.products.find((p) => p.id === dialog.product.id);
      if (q === null || !record) return;
      try {
        await backend().SaveProduct(withAddedStock(record, q));
      } catch (error) {
        window.alert('Failed to add stock: ' + errorText(error));
        return;
      }
      await this.#loadCatalog();
      this.addStock = null;
    });

  confirmDamage = (): Promise<void> =>
    this.#once(async () => {
      const dialog = this.damage;
      const q = dialog ? damageQuantity(dialog.quantity) : null;
      if (!dialog || q === null) return;
      try {
        await backend().RecordDamage(dialog.line.id, q, dialog.reason);
      } catch (error) {
        window.alert('Failed to record damage: ' + errorText(error));
        return;
      }
      this.#cart.reduce(dialog.line.id, q);
      this.damage = null;
      await this.#loadCatalog();
    });

  confirmReturn = (): Promise<void> =>
    this.#once(async () => {
      const dialog = this.returning;
      const q = dialog ? returnQuantity(dialog.quantity, dialog.line.is_weighable) : null;
      if (!dialog || q === null) return;
      try {
        await backend().ProcessReturn(dialog.line.id, q, dialog.reason);
      } catch (error) {
        window.alert('Failed to record return: ' + errorText(error));
        return;
      }
      this.#cart.reduce(dialog.line.id, q);
      this.returning = null;
      await this.#loadCatalog();
    });
}

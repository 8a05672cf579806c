// The add-stock, damage and return dialogs.

import { backend } from '../lib/api';
import type { ShownLine } from '../lib/cart';
import type { Translate } from '../lib/i18n';
import { OneAtATime } from '../lib/oneAtATime';
import { refusalMessage } from '../lib/refusals';
import { addedQuantity, damageQuantity, returnQuantity, withAddedStock } from '../lib/stock';
import type { Product } from '../lib/types';

// What the stock dialogs need from the rest of the page.
export interface StockDeps {
  t: Translate;
  // The catalogue's current record of a product.
  product(id: number): Product | undefined;
  // The quantity of a cart line (by its key, lib/cart's lineKey), if the cart has it.
  cartQuantity(key: string): number | undefined;
  // A damage or a return takes the quantity off the cart line it was declared from.
  reduceCartLine(key: string, quantity: number): void;
  loadCatalog(): Promise<void>;
  alert(text: string): void;
}

export interface LineDialog {
  line: { key: string; id: number; name: string; is_weighable: boolean; quantity: number };
  quantity: string;
  reason: string;
}

export class StockState {
  addStock = $state<{ product: Product; quantity: string } | null>(null);
  damage = $state<LineDialog | null>(null);
  returning = $state<LineDialog | null>(null);

  readonly #deps: StockDeps;
  // A confirm while a change is on its way is dropped.
  readonly #once = new OneAtATime();

  constructor(deps: StockDeps) {
    this.#deps = deps;
  }

  openAddStockDialog = (product: Product): void => {
    this.addStock = { product, quantity: '' };
  };

  openDamageDialog = (line: ShownLine): void => {
    this.damage = { line: { ...line }, quantity: String(line.quantity), reason: '' };
  };

  openReturnDialog = (line: ShownLine): void => {
    const inCart = this.#deps.cartQuantity(line.key);
    const quantity = inCart !== undefined ? String(inCart) : line.is_weighable ? '0.001' : '1';
    this.returning = { line: { ...line }, quantity, reason: '' };
  };

  confirmAddStock = async (): Promise<void> => {
    await this.#once.run(async () => {
      const dialog = this.addStock;
      if (!dialog) return;
      const q = addedQuantity(dialog.quantity);
      const record = this.#deps.product(dialog.product.id);
      if (q === null || !record) return;
      try {
        await backend().SaveProduct(withAddedStock(record, q));
      } catch (error) {
        this.#deps.alert(this.#deps.t('stock_add_failed', { error: refusalMessage(error, this.#deps.t) }));
        return;
      }
      await this.#deps.loadCatalog();
      this.addStock = null;
    });
  };

  confirmDamage = async (): Promise<void> => {
    await this.#once.run(async () => {
      const dialog = this.damage;
      const q = dialog ? damageQuantity(dialog.quantity) : null;
      if (!dialog || q === null) return;
      try {
        await backend().RecordDamage(dialog.line.id, q, dialog.reason);
      } catch (error) {
        this.#deps.alert(
          this.#deps.t('damage_record_failed', { error: refusalMessage(error, this.#deps.t) }),
        );
        return;
      }
      this.#deps.reduceCartLine(dialog.line.key, q);
      this.damage = null;
      await this.#deps.loadCatalog();
    });
  };

  confirmReturn = async (): Promise<void> => {
    await this.#once.run(async () => {
      const dialog = this.returning;
      const q = dialog ? returnQuantity(dialog.quantity, dialog.line.is_weighable) : null;
      if (!dialog || q === null) return;
      try {
        await backend().ProcessReturn(dialog.line.id, q, dialog.reason);
      } catch (error) {
        this.#deps.alert(
          this.#deps.t('return_record_failed', { error: refusalMessage(error, this.#deps.t) }),
        );
        return;
      }
      this.#deps.reduceCartLine(dialog.line.key, q);
      this.returning = null;
      await this.#deps.loadCatalog();
    });
  };
}

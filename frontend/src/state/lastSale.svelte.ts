// The last finished sale and its undo: offered for a few minutes, confirmed in a dialog,
// sent once.

import { backend } from '../lib/api';
import { refusalMessage } from '../lib/refusals';
import type { Translate } from '../lib/i18n';
import { UNDO_OFFER_MS, undoable, type FinishedSale } from '../lib/lastSale';
import { OneAtATime } from '../lib/oneAtATime';

export interface LastSaleDeps {
  t: Translate;
  now(): number;
  loadCatalog(): Promise<void>;
  // An undone debt sale has lowered the client's balance.
  clientCharged(clientId: number): Promise<void>;
  alert(text: string): void;
}

export class LastSaleState {
  sale = $state.raw<FinishedSale | null>(null);
  confirming = $state(false);

  readonly #deps: LastSaleDeps;
  readonly #undo = new OneAtATime();
  #expiry: ReturnType<typeof setTimeout> | undefined;

  constructor(deps: LastSaleDeps) {
    this.#deps = deps;
  }

  record = (sale: Omit<FinishedSale, 'at'>): void => {
    this.sale = { ...sale, at: this.#deps.now() };
    this.confirming = false;
    clearTimeout(this.#expiry);
    this.#expiry = setTimeout(() => {
      if (!this.confirming) this.sale = null;
    }, UNDO_OFFER_MS);
  };

  offer = (): void => {
    if (undoable(this.sale, this.#deps.now())) this.confirming = true;
    else this.sale = null;
  };

  cancel = (): void => {
    this.confirming = false;
    if (!undoable(this.sale, this.#deps.now())) this.sale = null;
  };

  confirm = async (): Promise<void> => {
    await this.#undo.run(async () => {
      const sale = this.sale;
      if (!sale || !this.confirming) return;
      try {
        await backend().UndoSale(sale.saleId, this.#deps.t('sale_undone'));
      } catch (error) {
        this.#deps.alert(this.#deps.t('sale_undo_failed', { error: refusalMessage(error, this.#deps.t) }));
        return;
      }
      this.confirming = false;
      this.sale = null;
      await this.#deps.loadCatalog();
      if (sale.clientId > 0) await this.#deps.clientCharged(sale.clientId);
    });
  };
}

// Products to reorder: the shop's default minimum, the list drawn from the catalogue as
// loaded (lib/lowStock), its dialog and its printing through the system's print dialog.

import { backend, refusalOf, type Refusal } from '../lib/api';
import { lowStock, type LowStockLine } from '../lib/lowStock';
import type { Product } from '../lib/types';

export interface LowStockDeps {
  products(): readonly Product[];
}

export class LowStockState {
  defaultMinimum = $state(0);
  // The dialog's field for the default; null while cleared.
  defaultField = $state<number | null>(0);
  shown = $state(false);
  // Why the backend refused the default, said in the page's language as it shows.
  saveError = $state.raw<Refusal | null>(null);
  saved = $state(false);

  // Follows every catalogue load, so the count stays true after each sale.
  readonly lines: LowStockLine[];

  constructor(deps: LowStockDeps) {
    this.lines = $derived(lowStock(deps.products(), this.defaultMinimum));
  }

  // Without the stored default, only products with a minimum of their own are watched.
  load = async (): Promise<void> => {
    try {
      this.defaultMinimum = await backend().GetDefaultMinStock();
    } catch (error) {
      console.error('Failed to load the default minimum stock:', error);
    }
    this.defaultField = this.defaultMinimum;
  };

  open = (): void => {
    this.defaultField = this.defaultMinimum;
    this.saveError = null;
    this.saved = false;
    this.shown = true;
  };

  hide = (): void => {
    this.shown = false;
  };

  edited = (): void => {
    this.saveError = null;
    this.saved = false;
  };

  saveDefault = async (): Promise<void> => {
    const value = this.defaultField ?? 0;
    try {
      this.defaultMinimum = await backend().SaveDefaultMinStock(value);
      this.defaultField = this.defaultMinimum;
      this.saveError = null;
      this.saved = true;
    } catch (error) {
      this.saveError = refusalOf(error);
      this.saved = false;
    }
  };

  // The page's print rules put the list's own sheet alone on the paper.
  printPage = (): void => {
    window.print();
  };
}

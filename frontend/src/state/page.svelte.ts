// The page's root state: it owns one object per concern and the operations that span
// several of them. The root component creates it once and hands its parts to the views.

import { backend } from '../lib/api';
import type { PreferenceStore } from '../lib/preferences';
import type { Product } from '../lib/types';
import type { View } from '../lib/views';
import { CatalogState } from './catalog.svelte';
import { DialogsState } from './dialogs.svelte';
import { EditorState } from './editor.svelte';
import { PreferencesState } from './preferences.svelte';

export const RAIL_WIDTH = 64;

export class PageState {
  readonly prefs: PreferencesState;
  readonly catalog = new CatalogState();
  readonly dialogs = new DialogsState();
  readonly editor = new EditorState();

  view = $state<View>('cart');
  railWidth = $state(0);
  version = $state('');

  constructor(store: PreferenceStore) {
    this.prefs = new PreferencesState(store);
  }

  get t() {
    return this.prefs.t;
  }

  toggleRail = (): void => {
    this.railWidth = this.railWidth === 0 ? RAIL_WIDTH : 0;
  };

  // Whether the product editor holds changes that a view switch would lose; the
  // editor answers once it exists.
  hasUnsavedChanges = (): boolean => false;

  switchView = (view: View): void => {
    if (this.hasUnsavedChanges()) return;
    this.view = view;
  };

  // The product editor's entry points for the till and the inventory. The editor is a
  // dialog over whichever view is shown; the callers that must show the inventory set
  // the view themselves.
  handleOpenEdit = (product: Product): void => {
    if (this.editor.editForm?.id === product.id) return;
    this.editor.loadIntoEditor(product);
  };

  startNewProduct = (barcode?: string): void => {
    if (barcode === undefined) this.editor.awaitFirstBarcode();
    else this.editor.startWithCode(barcode);
  };

  // Start-up: the version first, then the catalogue and the clients side by side.
  async start(): Promise<void> {
    this.version = await backend().GetVersion();
    void this.catalog.loadCatalog();
    void this.catalog.loadClients();
  }
}

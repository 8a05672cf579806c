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
  readonly editor: EditorState;

  view = $state<View>('cart');
  railWidth = $state(0);
  version = $state('');

  constructor(store: PreferenceStore) {
    this.prefs = new PreferencesState(store);
    this.editor = new EditorState({
      loadCatalog: this.loadCatalog,
      setView: (view) => (this.view = view),
      removeCartLine: () => {},
      showInvalidBarcode: () => {},
      alert: (text) => window.alert(text),
    });
  }

  get t() {
    return this.prefs.t;
  }

  toggleRail = (): void => {
    this.railWidth = this.railWidth === 0 ? RAIL_WIDTH : 0;
  };

  // A switch that would lose the editor's unsaved changes waits for its prompt.
  switchView = (view: View): void => {
    if (this.editor.guardViewSwitch(view)) this.view = view;
  };

  // Every catalogue load also refreshes the product open in the editor.
  loadCatalog = async (): Promise<void> => {
    await this.catalog.loadCatalog();
    this.editor.catalogLoaded(this.catalog.products);
  };

  // The statistics' client badge: the client's history first, then the clients view.
  selectClientById = async (id: number): Promise<void> => {
    const client = this.catalog.clientsList.find((c) => c.id === id);
    if (!client) return;
    await this.catalog.selectClient(client);
    this.view = 'clients';
  };

  // The product editor's entry points for the till and the inventory. The editor is a
  // dialog over whichever view is shown; the callers that must show the inventory set
  // the view themselves.
  handleOpenEdit = (product: Product): void => this.editor.handleOpenEdit(product);

  startNewProduct = (barcode?: string): void => this.editor.startNewProduct(barcode);

  // Start-up: the version first, then the catalogue and the clients side by side.
  async start(): Promise<void> {
    this.version = await backend().GetVersion();
    void this.loadCatalog();
    void this.catalog.loadClients();
  }
}

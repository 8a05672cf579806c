// Page-wide state, owned by the root and handed to the views.

import { backend } from '../lib/api';
import { translate, type Params } from '../lib/i18n';
import {
  readDarkMode,
  readLang,
  readQuickSellWidth,
  writeLang,
  writeTheme,
  type PreferenceStore,
} from '../lib/preferences';
import type { Client, ClientHistoryItem, Product } from '../lib/types';
import type { View } from '../lib/views';

export const RAIL_WIDTH = 64;

class AppState {
  view = $state<View>('cart');
  railWidth = $state(0);
  catalog = $state<Product[]>([]);
  catalogLoading = $state(true);
  clientsList = $state<Client[]>([]);
  selectedClient = $state<Client | null>(null);
  clientHistory = $state<ClientHistoryItem[]>([]);
  clientBalance = $state(0);
  currentLang = $state('ar');
  isDarkMode = $state(false);
  version = $state('');
  quickSellWidth = $state(256);
  showSettingsModal = $state(false);
  showShortcutsModal = $state(false);

  private store: PreferenceStore | null = null;

  // Reads the stored preferences; called once when the page mounts.
  init(store: PreferenceStore): void {
    this.store = store;
    this.currentLang = readLang(store);
    this.isDarkMode = readDarkMode(store);
    this.quickSellWidth = readQuickSellWidth(store);
  }

  // The text of a key in the current language; reading currentLang here makes every
  // text on screen follow a language change.
  t = (key: string, params?: Params): string => translate(this.currentLang, key, params);

  setLanguage = (code: string): void => {
    this.currentLang = code;
    if (this.store) writeLang(this.store, code);
  };

  // Puts the theme on the document and keeps the stored value in step with it.
  applyTheme(): void {
    document.documentElement.classList.toggle('dark', this.isDarkMode);
    if (this.store) writeTheme(this.store, this.isDarkMode);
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

  loadCatalog = async (): Promise<void> => {
    try {
      this.catalog = (await backend().GetCatalog()) ?? [];
    } catch (error) {
      console.error('Failed to load catalog:', error);
    } finally {
      this.catalogLoading = false;
    }
  };

  loadClients = async (): Promise<void> => {
    try {
      this.clientsList = (await backend().GetClients()) ?? [];
    } catch (error) {
      console.error('Failed to load clients:', error);
    }
  };

  selectClient = async (client: Client): Promise<void> => {
    this.selectedClient = client;
    try {
      const response = await backend().GetClientHistory(client.id);
      this.clientHistory = response.history ?? [];
      this.clientBalance = response.balance ?? 0;
    } catch (error) {
      console.error('Failed to load client history:', error);
    }
  };

  // Start-up: the version first, then the catalogue and the clients side by side.
  async start(): Promise<void> {
    this.version = await backend().GetVersion();
    void this.loadCatalog();
    void this.loadClients();
  }
}

export const app = new AppState();

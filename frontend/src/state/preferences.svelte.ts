// The three stored preferences: language, theme and the quick-sell panel's width.

import { translate, type Translate } from '../lib/i18n';
import {
  readDarkMode,
  readLang,
  readQuickSellWidth,
  writeLang,
  writeQuickSellWidth,
  writeTheme,
  type PreferenceStore,
} from '../lib/preferences';

export class PreferencesState {
  currentLang = $state('ar');
  isDarkMode = $state(false);
  quickSellWidth = $state(256);

  readonly #store: PreferenceStore;

  // Reads the stored values, so that the very first frame already shows them.
  constructor(store: PreferenceStore) {
    this.#store = store;
    this.currentLang = readLang(store);
    this.isDarkMode = readDarkMode(store);
    this.quickSellWidth = readQuickSellWidth(store);
  }

  // The text of a key in the current language; reading currentLang here makes every
  // text on screen follow a language change.
  t: Translate = (key, params) => translate(this.currentLang, key, params);

  setLanguage = (code: string): void => {
    this.currentLang = code;
    writeLang(this.#store, code);
  };

  setQuickSellWidth(width: number): void {
    this.quickSellWidth = width;
    writeQuickSellWidth(this.#store, width);
  }

  // Puts the theme on the document and keeps the stored value in step with it.
  applyTheme(): void {
    document.documentElement.classList.toggle('dark', this.isDarkMode);
    writeTheme(this.#store, this.isDarkMode);
  }
}

// The stored preferences: language, theme, sounds and the quick-sell panel's width.

import { translate, type Translate } from '../lib/i18n';
import {
  readDarkMode,
  readLang,
  readQuickSellWidth,
  readSounds,
  writeLang,
  writeQuickSellWidth,
  writeSounds,
  writeTheme,
  type PreferenceStore,
} from '../lib/preferences';

export class PreferencesState {
  currentLang = $state('ar');
  isDarkMode = $state(false);
  quickSellWidth = $state(256);
  soundsOn = $state(true);

  readonly #store: PreferenceStore;

  // Reads the stored values, so that the very first frame already shows them.
  constructor(store: PreferenceStore) {
    this.#store = store;
    this.currentLang = readLang(store);
    this.isDarkMode = readDarkMode(store);
    this.quickSellWidth = readQuickSellWidth(store);
    this.soundsOn = readSounds(store);
  }

  // The text of a key in the current language; reading currentLang here makes every
  // text on screen follow a language change.
  t: Translate = (key, params) => translate(this.currentLang, key, params);

  setLanguage = (code: string): void => {
    this.currentLang = code;
    writeLang(this.#store, code);
  };

  setSounds = (on: boolean): void => {
    this.soundsOn = on;
    writeSounds(this.#store, on);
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

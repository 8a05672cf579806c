// The preferences the page keeps in the web view's local storage.

export interface PreferenceStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export const DEFAULT_QUICK_SELL_WIDTH = 256;

// Any stored code is kept (an unknown one makes every text English); empty means Arabic.
export function readLang(store: PreferenceStore): string {
  return store.getItem('lang') || 'ar';
}

export function readDarkMode(store: PreferenceStore): boolean {
  return store.getItem('theme') === 'dark';
}

export function readQuickSellWidth(store: PreferenceStore): number {
  const width = parseFloat(store.getItem('quickSellWidth') ?? '');
  return Number.isFinite(width) && width !== 0 ? width : DEFAULT_QUICK_SELL_WIDTH;
}

// Sounds are on unless turned off.
export function readSounds(store: PreferenceStore): boolean {
  return store.getItem('sounds') !== 'off';
}

export function writeSounds(store: PreferenceStore, on: boolean): void {
  store.setItem('sounds', on ? 'on' : 'off');
}

export function writeLang(store: PreferenceStore, lang: string): void {
  store.setItem('lang', lang);
}

export function writeTheme(store: PreferenceStore, dark: boolean): void {
  store.setItem('theme', dark ? 'dark' : 'light');
}

export function writeQuickSellWidth(store: PreferenceStore, width: number): void {
  store.setItem('quickSellWidth', String(width));
}

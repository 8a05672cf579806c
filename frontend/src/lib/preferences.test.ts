import { describe, expect, it } from 'vitest';
import {
  readDarkMode,
  readLang,
  readQuickSellWidth,
  readSounds,
  writeSounds,
  writeTheme,
  type PreferenceStore,
} from './preferences';

function storeWith(values: Record<string, string>): PreferenceStore & { values: Record<string, string> } {
  return {
    values,
    getItem: (k) => (k in values ? values[k] : null),
    setItem: (k, v) => {
      values[k] = v;
    },
  };
}

describe('stored preferences', () => {
  it.each([
    [{}, 'ar'],
    [{ lang: '' }, 'ar'],
    [{ lang: 'fr' }, 'fr'],
    [{ lang: 'de' }, 'de'],
  ])('lang %j reads as %s', (values, lang) => expect(readLang(storeWith(values))).toBe(lang));

  it.each([
    [{}, false],
    [{ theme: 'dark' }, true],
    [{ theme: 'light' }, false],
    [{ theme: 'blue' }, false],
  ])('theme %j is dark: %s', (values, dark) => expect(readDarkMode(storeWith(values))).toBe(dark));

  it.each([
    [{}, 256],
    [{ quickSellWidth: '' }, 256],
    [{ quickSellWidth: '0' }, 256],
    [{ quickSellWidth: 'wide' }, 256],
    [{ quickSellWidth: '312.5' }, 312.5],
  ])('quickSellWidth %j reads as %d', (values, width) =>
    expect(readQuickSellWidth(storeWith(values))).toBe(width),
  );

  it.each([
    [{}, true],
    [{ sounds: 'on' }, true],
    [{ sounds: 'off' }, false],
    [{ sounds: 'loud' }, true],
  ])('sounds %j are on: %s', (values, on) => expect(readSounds(storeWith(values))).toBe(on));

  it('writes sounds as on or off', () => {
    const store = storeWith({});
    writeSounds(store, false);
    expect(store.values.sounds).toBe('off');
    writeSounds(store, true);
    expect(store.values.sounds).toBe('on');
  });

  it('writes the theme as dark or light', () => {
    const store = storeWith({ theme: 'blue' });
    writeTheme(store, false);
    expect(store.values.theme).toBe('light');
    writeTheme(store, true);
    expect(store.values.theme).toBe('dark');
  });
});

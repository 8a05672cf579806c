import { describe, expect, it } from 'vitest';
import { languageName, translate } from './i18n';
import { messages } from './messages';

describe('translate', () => {
  it.each([
    ['ar', 'settings', undefined, 'الإعدادات'],
    ['fr', 'settings', undefined, 'Paramètres'],
    ['en', 'settings', undefined, 'Settings'],
    ['ar', 'custom_product_hint', undefined, 'Enter the selling price (F1)'],
    ['de', 'settings', undefined, 'Settings'],
    ['en', 'cancel', undefined, 'cancel'],
    ['ar', 'cancel', undefined, 'cancel'],
    ['fr', 'no_such_key', undefined, 'no_such_key'],
    ['en', 'unknown_barcode_msg', { code: '6130793011632' }, 'Barcode is not registered 6130793011632'],
    ['ar', 'unknown_barcode_msg', { code: '6130793011632' }, 'الباركود غير مسجل 6130793011632 '],
    ['fr', 'invalid_barcode_msg', { code: '12ab' }, '12ab'],
    [
      'en',
      'barcode_assigned_to',
      { code: '1', name: 'Milk' },
      'The barcode 1 is already assigned to the product Milk.',
    ],
    ['en', 'barcode_assigned_to', { code: '1' }, 'The barcode 1 is already assigned to the product {name}.'],
    ['en', 'loss_msg', { percent: 12.5 }, expect.stringContaining('a loss of 12.5%.')],
    ['en', 'invalid_barcode_msg', { code: '$& {code}' }, '$& {code}'],
  ])('%s %s %j', (lang, key, params, expected) => {
    expect(translate(lang, key, params)).toEqual(expected);
  });

  it('replaces only the first occurrence of a placeholder', () => {
    const en = messages.en as Record<string, string>;
    en.__twice = '{x} and {x}';
    expect(translate('en', '__twice', { x: 1 })).toBe('1 and {x}');
    delete en.__twice;
  });

  it('has the same keys in French as in English, and all but three in Arabic', () => {
    const en = Object.keys(messages.en);
    expect(Object.keys(messages.fr)).toEqual(en);
    expect(en.filter((k) => !(k in messages.ar))).toEqual(['custom_product_hint', 'custom', 'danger_zone']);
  });
});

describe('languageName', () => {
  it.each([
    ['ar', 'العربية'],
    ['fr', 'Français'],
    ['en', 'English'],
    ['de', 'English'],
  ])('%s', (code, name) => expect(languageName(code)).toBe(name));
});

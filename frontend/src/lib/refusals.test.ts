import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { refusalOf } from './api';
import { translate, type Translate } from './i18n';
import { messages } from './messages';
import { knownRefusalCodes, refusalMessage } from './refusals';

const inLanguage =
  (lang: string): Translate =>
  (key, params) =>
    translate(lang, key, params);

describe('a refusal in the page’s language', () => {
  it.each([
    [
      { text: 'a name is longer than 200 characters', code: 'name_too_long', params: { most: '200' } },
      'fr',
      'Le nom dépasse 200 caractères.',
    ],
    [
      { text: 'barcode ...', code: 'barcode_taken', params: { barcode: '6130000000019' } },
      'ar',
      'الباركود 6130000000019 مخصص لمنتج آخر.',
    ],
    [
      { text: 'Echo takes 2 arguments, got 1', code: 'bad_call', params: {} },
      'en',
      'The program could not read this request (Echo takes 2 arguments, got 1).',
    ],
    [
      {
        text: "invalid day '2026-02-30': ...",
        code: 'invalid_day',
        params: { day: '2026-02-30', first: '2000-01-01', last: '2100-12-31' },
      },
      'fr',
      'Le jour « 2026-02-30 » n’est pas un jour du 2000-01-01 au 2100-12-31.',
    ],
    [
      {
        text: 'the receipt width must be ...',
        code: 'receipt_width_out_of_range',
        params: { narrowest: '128', widest: '832', width: '500' },
      },
      'en',
      'The paper width must be a multiple of 8 from 128 to 832 dots, not 500.',
    ],
    [
      {
        text: 'the scale label layout ...',
        code: 'scale_layout_decimals',
        params: { layout: '22IIIIIPPPPPC', decimals: '4' },
      },
      'ar',
      'في النموذج \u206622IIIIIPPPPPC\u2069 4 أرقام عشرية للسعر؛ للسعر من 0 إلى 3.',
    ],
    // A value that looks like a placeholder is kept as it came, whatever its place.
    [
      { text: 'pack ...', code: 'pack_quantity_out_of_range', params: { barcode: '{most}', most: '9999' } },
      'en',
      'The pack {most} must hold from 2 to 9999 units.',
    ],
  ])('%j in %s', (refusal, lang, shown) => {
    expect(refusalMessage(refusal, inLanguage(lang))).toBe(shown);
  });

  it.each([
    ['the store’s own words, without a code', { text: 'database or disk is full', code: '', params: {} }],
    ['a code this page does not know', { text: 'the shop is closed', code: 'shop_closed', params: {} }],
    ['a code of an object’s prototype', { text: 'the shop is closed', code: 'toString', params: {} }],
    ['the text of the plain door', 'sale not found'],
  ])('shows %s as it came', (_, error) => {
    expect(refusalMessage(error, inLanguage('fr'))).toBe(refusalOf(error).text);
  });

  it('reads a failure on the way as its message', () => {
    expect(refusalOf(new TypeError('Failed to fetch'))).toEqual({
      text: 'Failed to fetch',
      code: '',
      params: {},
    });
  });
});

// The backend's list of codes, each with the names of its values: a code it gains without
// a message here fails, as does a message that names a value the code does not carry.
function backendCodes(): [string, string[]][] {
  const header = readFileSync(new URL('../../../src/refusal.hpp', import.meta.url), 'utf8');
  const start = header.indexOf('kRefusalCodes = ');
  const body = header.slice(start, header.indexOf('});', start));
  return [...body.matchAll(/\{"(\w+)", "([\w ]*)"\}/g)].map(([, code, values]) => [
    code!,
    values!.split(' ').filter(Boolean),
  ]);
}

describe('the backend’s codes', () => {
  const codes = backendCodes();

  it('each have a message here, and no other code has one', () => {
    expect(codes.length).toBeGreaterThan(0);
    expect([...knownRefusalCodes].sort()).toEqual(codes.map(([code]) => code).sort());
  });

  it.each(codes)('%s: its message names only its values %j, in every language', (code, values) => {
    for (const lang of Object.keys(messages)) {
      const shown = refusalMessage(
        { text: 'the backend’s text', code, params: Object.fromEntries(values.map((v) => [v, `<${v}>`])) },
        inLanguage(lang),
      );
      expect(shown).not.toMatch(/\{\w+\}/);
      expect(shown).not.toBe('the backend’s text');
    }
  });
});

import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { translate, type Translate } from './i18n';
import { isKnownReason, noteMessages, noteText, reasonText, refusalMessages } from './importReasons';

const inLanguage =
  (lang: string): Translate =>
  (key, params) =>
    translate(lang, key, params);

// Rows 1 to 3 sent are rows 2, 5 and 6 of the file.
const fileRows = [2, 5, 6];

// The backend's text is not what the page shows in any language: a message that showed
// it would be the text as it came.
const backendText = 'the backend’s own sentence';

describe('refusal reasons', () => {
  it.each<[string, Record<string, string>, string, string]>([
    [
      'barcode_repeated',
      { code: '2900000000017', row: '2' },
      'en',
      'Barcode 2900000000017 is already on row 5.',
    ],
    ['not_amount', { field: 'cost_price', text: 'abc' }, 'en', 'Cost Price: “abc” is not an amount.'],
    [
      'not_amount',
      { field: 'sell_price', text: '12,5,x' },
      'fr',
      'Prix de Vente : « 12,5,x » n’est pas un montant.',
    ],
    ['not_amount', { field: 'stock_qty', text: '' }, 'ar', 'الكمية: «» ليس مبلغًا.'],
    // The cell's text is kept whole: quotes, line breaks, and what looks like a placeholder.
    [
      'not_amount',
      { field: 'stock_qty', text: "it's\n{field}" },
      'en',
      "Stock: “it's\n{field}” is not an amount.",
    ],
    ['negative', { field: 'cost_price' }, 'fr', "Prix d'Achat : ne peut pas être négatif."],
    ['too_large', { field: 'sell_price' }, 'en', 'Sell Price is too large.'],
    ['not_flag', { text: 'peut-être' }, 'fr', 'Au poids : « peut-être » n’est ni oui ni non.'],
    ['barcode_not_digits', { text: '12AB' }, 'ar', 'الباركود «12AB» يحتوي على غير الأرقام.'],
    [
      'barcode_check',
      { code: '96385075' },
      'en',
      'Barcode 96385075: the last digit (the check digit) does not match.',
    ],
    [
      'barcode_length',
      { code: '12345', count: '5' },
      'fr',
      'Un code-barres a 8, 12 ou 13 chiffres ; 12345 en a 5.',
    ],
    ['name_required', {}, 'ar', 'المنتج الجديد يحتاج إلى اسم.'],
    ['name_long', { most: '200' }, 'fr', 'Le nom dépasse 200 caractères.'],
    ['pack_barcode_not_digits', { text: '12AB' }, 'en', 'Pack: Barcode “12AB” holds more than digits.'],
    [
      'pack_barcode_length',
      { code: '12345', count: '5' },
      'fr',
      'Colis : Un code-barres a 8, 12 ou 13 chiffres ; 12345 en a 5.',
    ],
    [
      'pack_counts',
      { codes: '2', quantities: '1' },
      'en',
      'Pack barcodes and pack quantities differ in number (2 and 1).',
    ],
    ['pack_no_code', { text: '{code}' }, 'en', 'Pack quantity “{code}” has no pack barcode.'],
    ['pack_no_quantity', { code: '6130000000011' }, 'ar', 'العبوة 6130000000011 بلا عدد وحدات.'],
    [
      'pack_quantity',
      { code: '6130000000011', least: '2', most: '9999', text: '2,5 {most}' },
      'fr',
      'Colis 6130000000011 : « 2,5 {most} » n’est pas un nombre entier d’unités de 2 à 9999.',
    ],
    [
      'pack_unit_code',
      { code: '6130000000011' },
      'en',
      'Barcode 6130000000011 is a unit barcode of this product; it cannot be a pack too.',
    ],
    [
      'pack_taken',
      { code: '6130000000011' },
      'fr',
      'Le code de colis 6130000000011 appartient déjà à un autre produit.',
    ],
    [
      'pack_repeated',
      { code: '6130000000011', row: '3' },
      'en',
      'Pack barcode 6130000000011 is already on row 6.',
    ],
    // A row past the ones sent keeps its own number.
    [
      'barcode_repeated',
      { code: '2900000000017', row: '9' },
      'en',
      'Barcode 2900000000017 is already on row 9.',
    ],
    [
      'name_shared',
      { name: 'Pain {count}', count: '2' },
      'fr',
      'Le nom « Pain {count} » est celui de 2 produits : donnez un code-barres à la ligne.',
    ],
    ['name_repeated', { name: "l'huile {row}", row: '2' }, 'ar', "الاسم «l'huile {row}» موجود في السطر 5."],
  ])('%s %j in %s', (code, params, lang, text) => {
    const refused = { reason: backendText, code, params };
    expect(isKnownReason(refused)).toBe(true);
    expect(reasonText(refused, fileRows, inLanguage(lang))).toBe(text);
  });

  it.each<[string, { code?: string; params?: Record<string, string> }]>([
    ['no code, as an older backend sends', {}],
    ['a code the page does not know', { code: 'database_locked', params: {} }],
    ['a name every object answers to', { code: 'constructor', params: {} }],
    ['a value missing', { code: 'barcode_repeated', params: { code: '2900000000017' } }],
    ['no values at all', { code: 'pack_taken' }],
    ['a column the rules do not have', { code: 'not_amount', params: { field: 'price', text: 'abc' } }],
    ['a pack’s code fault without its value', { code: 'pack_barcode_check', params: {} }],
  ])('shows the text as it came for %s', (_case, refusal) => {
    const refused = { reason: backendText, ...refusal };
    expect(isKnownReason(refused)).toBe(false);
    expect(reasonText(refused, fileRows, inLanguage('fr'))).toBe(backendText);
  });
});

describe('notes on accepted rows', () => {
  it.each<[string | undefined, Record<string, string>, string, string]>([
    ['zero_restored', { code: '0036000291452' }, 'en', 'Leading zero restored: 0036000291452.'],
    ['zero_restored', { code: '01234565' }, 'fr', 'Zéro initial rétabli : 01234565.'],
    ['zero_restored', { code: '0036000291452' }, 'ar', 'أُعيد الصفر في أول الباركود: 0036000291452.'],
    // A note the page does not know, or without its value, shows as it came.
    ['read_sideways', {}, 'fr', backendText],
    ['zero_restored', {}, 'fr', backendText],
    [undefined, {}, 'fr', backendText],
  ])('%s %j in %s', (code, params, lang, text) =>
    expect(noteText({ note: backendText, code, params }, inLanguage(lang))).toBe(text),
  );
});

// The backend's list of codes, each with the names of its values: a code it gains without
// a message here fails, as does a value renamed on either side.
function backendCodes(list: string): [string, string[]][] {
  const header = readFileSync(
    new URL('../../../src/app/catalogue/import_codes.hpp', import.meta.url),
    'utf8',
  );
  const start = header.indexOf(`${list} = `);
  const body = header.slice(start, header.indexOf('});', start));
  return [...body.matchAll(/\{"(\w+)", "([\w ]*)"\}/g)].map(([, code, values]) => [
    code!,
    values!.split(' ').filter(Boolean),
  ]);
}

describe('the backend’s codes', () => {
  it.each([
    ['kRowRefusalCodes', refusalMessages],
    ['kRowNoteCodes', noteMessages],
  ] as const)('%s each have a message that takes their values', (list, messages) => {
    const codes = backendCodes(list);
    expect(codes.length).toBeGreaterThan(0);
    expect(codes.map(([code]) => [code, [...(messages.get(code)?.needs ?? ['no message'])].sort()])).toEqual(
      codes.map(([code, values]) => [code, [...values].sort()]),
    );
    expect([...messages.keys()].sort()).toEqual(codes.map(([code]) => code).sort());
  });
});

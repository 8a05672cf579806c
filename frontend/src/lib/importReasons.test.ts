import { describe, expect, it } from 'vitest';
import { translate, type Translate } from './i18n';
import { isKnownReason, noteText, reasonText } from './importReasons';

const inLanguage =
  (lang: string): Translate =>
  (key, params) =>
    translate(lang, key, params);

// Rows 1 to 3 sent are rows 2, 5 and 6 of the file.
const fileRows = [2, 5, 6];

describe('refusal reasons', () => {
  it.each([
    ['barcode 2900000000017 repeats row 2', 'en', 'Barcode 2900000000017 is already on row 5.'],
    ["cost price: 'abc' is not an amount", 'en', 'Cost Price: “abc” is not an amount.'],
    ["sell price: '12,5,x' is not an amount", 'fr', 'Prix de Vente : « 12,5,x » n’est pas un montant.'],
    ["stock: '' is not an amount", 'ar', 'الكمية: «» ليس مبلغًا.'],
    // The cell's text is kept whole: quotes, line breaks, and what looks like a placeholder.
    ["stock: 'it's\n{field}' is not an amount", 'en', "Stock: “it's\n{field}” is not an amount."],
    ['cost price cannot be negative', 'fr', "Prix d'Achat : ne peut pas être négatif."],
    ['sell price is too large', 'en', 'Sell Price is too large.'],
    ["weighable: 'peut-être' is neither yes nor no", 'fr', 'Au poids : « peut-être » n’est ni oui ni non.'],
    ["barcode '12AB' is not all digits", 'ar', 'الباركود «12AB» يحتوي على غير الأرقام.'],
    [
      "barcode '96385075' has 8 digits but a wrong check digit",
      'en',
      'Barcode 96385075: the last digit (the check digit) does not match.',
    ],
    [
      "a barcode has 8, 12 or 13 digits; '12345' has 5",
      'fr',
      'Un code-barres a 8, 12 ou 13 chiffres ; 12345 en a 5.',
    ],
    ['a name is required', 'ar', 'المنتج الجديد يحتاج إلى اسم.'],
    ['name is longer than 200 characters', 'fr', 'Le nom dépasse 200 caractères.'],
    ["pack: barcode '12AB' is not all digits", 'en', 'Pack: Barcode “12AB” holds more than digits.'],
    [
      "pack: a barcode has 8, 12 or 13 digits; '12345' has 5",
      'fr',
      'Colis : Un code-barres a 8, 12 ou 13 chiffres ; 12345 en a 5.',
    ],
    [
      'pack barcodes and quantities differ in number: 2 and 1',
      'en',
      'Pack barcodes and pack quantities differ in number (2 and 1).',
    ],
    ["pack quantity '{code}' has no barcode", 'en', 'Pack quantity “{code}” has no pack barcode.'],
    ['pack 6130000000011 has no quantity', 'ar', 'العبوة 6130000000011 بلا عدد وحدات.'],
    [
      "pack 6130000000011: '2,5 {most}' is not a whole number from 2 to 9999",
      'fr',
      'Colis 6130000000011 : « 2,5 {most} » n’est pas un nombre entier d’unités de 2 à 9999.',
    ],
    [
      'pack 6130000000011 is a unit barcode of this product',
      'en',
      'Barcode 6130000000011 is a unit barcode of this product; it cannot be a pack too.',
    ],
    [
      'pack 6130000000011 belongs to another product',
      'fr',
      'Le code de colis 6130000000011 appartient déjà à un autre produit.',
    ],
    ['pack 6130000000011 repeats row 3', 'en', 'Pack barcode 6130000000011 is already on row 6.'],
    // A row past the ones sent keeps its own number.
    ['barcode 2900000000017 repeats row 9', 'en', 'Barcode 2900000000017 is already on row 9.'],
    [
      "name 'Pain {count}' is shared by 2 products",
      'fr',
      'Le nom « Pain {count} » est celui de 2 produits : donnez un code-barres à la ligne.',
    ],
    ["name 'l'huile' repeats row 2", 'ar', "الاسم «l'huile» موجود في السطر 5."],
  ])('%j in %s', (reason, lang, text) => {
    expect(isKnownReason(reason)).toBe(true);
    expect(reasonText(reason, fileRows, inLanguage(lang))).toBe(text);
  });

  it.each([
    'database is locked',
    // Close to a known sentence but not one: a field the rules do not have, a tail added.
    "price: 'abc' is not an amount",
    'a name is required for this row',
    // A pack's code fault is known only when the fault itself is one.
    'pack: barcode is odd',
  ])('shows %j as it came', (reason) => {
    expect(isKnownReason(reason)).toBe(false);
    expect(reasonText(reason, fileRows, inLanguage('fr'))).toBe(reason);
  });
});

describe('notes on accepted rows', () => {
  it.each([
    ['leading zero restored: 0036000291452', 'en', 'Leading zero restored: 0036000291452.'],
    ['leading zero restored: 01234565', 'fr', 'Zéro initial rétabli : 01234565.'],
    ['leading zero restored: 0036000291452', 'ar', 'أُعيد الصفر في أول الباركود: 0036000291452.'],
    // A note the page does not know shows as it came.
    ['read sideways', 'fr', 'read sideways'],
  ])('%j in %s', (note, lang, text) => expect(noteText(note, inLanguage(lang))).toBe(text));
});

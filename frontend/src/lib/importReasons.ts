// Why the backend refused a row, or how it read one, in the page's language. ImportProducts gives its reasons
// as fixed English sentences (src/app/import_products.cpp, src/import/cell_rules.cpp);
// each one known here becomes a message with the cell's text or the code kept as they
// came, and the row it names numbered as in the file. Any other text shows as it came.

import type { Params, Translate } from './i18n';
import { fileRowOf } from './importMapping';
import type { MessageKey } from './messages';

const fieldKeys: Record<string, MessageKey> = {
  'cost price': 'cost_price',
  'sell price': 'sell_price',
  stock: 'import_field_stock',
};
const FIELD = '(cost price|sell price|stock)';

// The params of each message in the order they are filled in: a cell's own text last, so
// that nothing in it is taken for a placeholder.
type Fill = (groups: string[], t: Translate, fileRows: readonly number[]) => Params;
type Reason = [RegExp, MessageKey, Fill];

// A code that is not one, whether the row's barcode or a pack's.
const barcodeReasons: Reason[] = [
  [/^barcode '([\s\S]*)' is not all digits$/, 'import_reason_barcode_not_digits', ([text]) => ({ text })],
  [
    /^barcode '(\d+)' has 8 digits but a wrong check digit$/,
    'import_reason_barcode_check',
    ([code]) => ({ code }),
  ],
  [
    /^a barcode has 8, 12 or 13 digits; '(\d*)' has (\d+)$/,
    'import_reason_barcode_length',
    ([code, count]) => ({ code, count }),
  ],
];

// A pack's code is read by the barcode's rules, and its fault said of the pack.
const packCodeReasons: Reason[] = barcodeReasons.map(([pattern, key, fill]) => [
  new RegExp(`^pack: ${pattern.source.slice(1)}`),
  'import_reason_pack_code',
  (groups, t, fileRows) => ({ reason: t(key, fill(groups, t, fileRows)) }),
]);

const reasons: Reason[] = [
  [
    /^barcode (\d+) repeats row (\d+)$/,
    'import_reason_repeated',
    ([code, row], _t, fileRows) => ({ code, row: fileRowOf(Number(row), fileRows) }),
  ],
  [
    new RegExp(`^${FIELD}: '([\\s\\S]*)' is not an amount$`),
    'import_reason_not_amount',
    ([field, text], t) => ({ field: t(fieldKeys[field]), text }),
  ],
  [
    new RegExp(`^${FIELD} cannot be negative$`),
    'import_reason_negative',
    ([field], t) => ({ field: t(fieldKeys[field]) }),
  ],
  [
    new RegExp(`^${FIELD} is too large$`),
    'import_reason_too_large',
    ([field], t) => ({ field: t(fieldKeys[field]) }),
  ],
  [/^weighable: '([\s\S]*)' is neither yes nor no$/, 'import_reason_not_flag', ([text]) => ({ text })],
  ...barcodeReasons,
  [/^a name is required$/, 'import_reason_name_required', () => ({})],
  ...packCodeReasons,
  [
    /^pack barcodes and quantities differ in number: (\d+) and (\d+)$/,
    'import_reason_pack_counts',
    ([codes, quantities]) => ({ codes, quantities }),
  ],
  [/^pack quantity '([\s\S]*)' has no barcode$/, 'import_reason_pack_no_code', ([text]) => ({ text })],
  [/^pack (\d+) has no quantity$/, 'import_reason_pack_no_quantity', ([code]) => ({ code })],
  [
    /^pack (\d+): '([\s\S]*)' is not a whole number from (\d+) to (\d+)$/,
    'import_reason_pack_quantity',
    ([code, text, least, most]) => ({ code, least, most, text }),
  ],
  [/^pack (\d+) is a unit barcode of this product$/, 'import_reason_pack_unit_code', ([code]) => ({ code })],
  [/^pack (\d+) belongs to another product$/, 'import_reason_pack_taken', ([code]) => ({ code })],
  [
    /^pack (\d+) repeats row (\d+)$/,
    'import_reason_pack_repeated',
    ([code, row], _t, fileRows) => ({ code, row: fileRowOf(Number(row), fileRows) }),
  ],
  [
    /^name '([\s\S]*)' is shared by (\d+) products$/,
    'import_reason_name_shared',
    ([name, count]) => ({ count, name }),
  ],
  [/^name is longer than (\d+) characters$/, 'import_reason_name_long', ([count]) => ({ count })],
  [
    /^name '([\s\S]*)' repeats row (\d+)$/,
    'import_reason_name_repeated',
    ([name, row], _t, fileRows) => ({ row: fileRowOf(Number(row), fileRows), name }),
  ],
];

// How the backend read an accepted row where not as the file wrote it.
const notes: Reason[] = [
  [/^leading zero restored: (\d+)$/, 'import_note_zero_restored', ([code]) => ({ code })],
];

// Whether the backend's text is one of the sentences above.
export function isKnownReason(reason: string): boolean {
  return reasons.some(([pattern]) => pattern.test(reason));
}

function textOf(known: readonly Reason[], text: string, fileRows: readonly number[], t: Translate): string {
  for (const [pattern, key, fill] of known) {
    const match = pattern.exec(text);
    if (match) return t(key, fill(match.slice(1), t, fileRows));
  }
  return text;
}

export function reasonText(reason: string, fileRows: readonly number[], t: Translate): string {
  return textOf(reasons, reason, fileRows, t);
}

export function noteText(note: string, t: Translate): string {
  return textOf(notes, note, [], t);
}

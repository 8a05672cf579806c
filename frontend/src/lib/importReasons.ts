// Why the backend refused a row, or how it read one, in the page's language. ImportProducts
// gives each with a code and the values its sentence names (the codes are listed in
// src/app/catalogue/import_codes.hpp); each code known here becomes a message with the
// cell's text or the code kept as they came, and the row it names numbered as in the
// file. A code the page does not know, or one without the values its message needs, shows
// the backend's English text as it came.

import type { Params, Translate } from './i18n';
import { fileRowOf } from './importMapping';
import type { MessageKey } from './messages';
import type { RefusedRow, RowNote } from './types';

type Values = Readonly<Record<string, string>>;

// The message's params in the order they are filled in: a cell's own text last, so that
// nothing in it is taken for a placeholder. None when a value cannot be said.
type Fill = (values: Values, t: Translate, fileRows: readonly number[]) => Params | undefined;

export interface RowMessage {
  key: MessageKey;
  // The backend's values the message needs, by name.
  needs: readonly string[];
  fill: Fill;
}

// A message whose placeholders are the backend's values, filled in the order named.
const same = (key: MessageKey, needs: readonly string[]): RowMessage => ({
  key,
  needs,
  fill: (values) => Object.fromEntries(needs.map((name) => [name, values[name]!])),
});

const fieldKeys = new Map<string, MessageKey>([
  ['cost_price', 'cost_price'],
  ['sell_price', 'sell_price'],
  ['stock_qty', 'import_field_stock'],
]);

// An amount cell's column, in the page's words.
const byField =
  (rest: (values: Values) => Params) =>
  (values: Values, t: Translate): Params | undefined => {
    const field = fieldKeys.get(values.field!);
    return field && { field: t(field), ...rest(values) };
  };

// The row as numbered in the file.
const repeats = (key: MessageKey, name: 'code' | 'name'): RowMessage => ({
  key,
  needs: [name, 'row'],
  fill: (values, _t, fileRows) => ({ row: fileRowOf(Number(values.row), fileRows), [name]: values[name]! }),
});

// A code that is not one, whether the row's barcode or a pack's.
const barcodeMessages: [string, RowMessage][] = [
  ['barcode_not_digits', same('import_reason_barcode_not_digits', ['text'])],
  ['barcode_check', same('import_reason_barcode_check', ['code'])],
  ['barcode_length', same('import_reason_barcode_length', ['code', 'count'])],
];

export const refusalMessages: ReadonlyMap<string, RowMessage> = new Map<string, RowMessage>([
  ...barcodeMessages,
  ['barcode_repeated', repeats('import_reason_repeated', 'code')],
  [
    'not_amount',
    { key: 'import_reason_not_amount', needs: ['field', 'text'], fill: byField((v) => ({ text: v.text! })) },
  ],
  ['negative', { key: 'import_reason_negative', needs: ['field'], fill: byField(() => ({})) }],
  ['too_large', { key: 'import_reason_too_large', needs: ['field'], fill: byField(() => ({})) }],
  ['not_flag', same('import_reason_not_flag', ['text'])],
  ['name_required', same('import_reason_name_required', [])],
  ['name_long', { key: 'import_reason_name_long', needs: ['most'], fill: (v) => ({ count: v.most! }) }],
  [
    'name_shared',
    {
      key: 'import_reason_name_shared',
      needs: ['name', 'count'],
      fill: (v) => ({ count: v.count!, name: v.name! }),
    },
  ],
  ['name_repeated', repeats('import_reason_name_repeated', 'name')],
  ['pack_counts', same('import_reason_pack_counts', ['codes', 'quantities'])],
  ['pack_no_code', same('import_reason_pack_no_code', ['text'])],
  ['pack_no_quantity', same('import_reason_pack_no_quantity', ['code'])],
  ['pack_quantity', same('import_reason_pack_quantity', ['code', 'least', 'most', 'text'])],
  // A pack's code is read by the barcode's rules, and its fault said of the pack.
  ...barcodeMessages.map(([code, message]): [string, RowMessage] => [
    `pack_${code}`,
    {
      key: 'import_reason_pack_code',
      needs: message.needs,
      fill: (values, t, fileRows) => {
        const params = message.fill(values, t, fileRows);
        return params && { reason: t(message.key, params) };
      },
    },
  ]),
  ['pack_unit_code', same('import_reason_pack_unit_code', ['code'])],
  ['pack_taken', same('import_reason_pack_taken', ['code'])],
  ['pack_repeated', repeats('import_reason_pack_repeated', 'code')],
]);

// How the backend read an accepted row where not as the file wrote it.
export const noteMessages: ReadonlyMap<string, RowMessage> = new Map([
  ['zero_restored', same('import_note_zero_restored', ['code'])],
]);

// The message's params, when the code is known and its values are all there.
function paramsOf(
  known: ReadonlyMap<string, RowMessage>,
  code: string | undefined,
  values: Values | undefined,
  t: Translate,
  fileRows: readonly number[],
): [MessageKey, Params] | undefined {
  const message = code === undefined ? undefined : known.get(code);
  if (!message || !message.needs.every((name) => typeof values?.[name] === 'string')) return undefined;
  const params = message.fill(values!, t, fileRows);
  return params && [message.key, params];
}

type Refused = Pick<RefusedRow, 'reason'> & Partial<Pick<RefusedRow, 'code' | 'params'>>;
type Noted = Pick<RowNote, 'note'> & Partial<Pick<RowNote, 'code' | 'params'>>;

// Whether the page says the refusal in its own words.
export function isKnownReason(refused: Refused): boolean {
  return paramsOf(refusalMessages, refused.code, refused.params, (key) => key, []) !== undefined;
}

export function reasonText(refused: Refused, fileRows: readonly number[], t: Translate): string {
  const known = paramsOf(refusalMessages, refused.code, refused.params, t, fileRows);
  return known ? t(...known) : refused.reason;
}

export function noteText(note: Noted, t: Translate): string {
  const known = paramsOf(noteMessages, note.code, note.params, t, []);
  return known ? t(...known) : note.note;
}

// The backend's refusals in the page's language. A refusal that crosses the bridge with a
// code (kRefusalCodes in src/refusal.hpp lists them) shows as its message here, filled with
// the values it names; one without a code, or with a code this page does not know, shows
// its text as it came (the store's own words, a failure on the way).

import { refusalOf } from './api';
import type { Translate } from './i18n';
import type { MessageKey } from './messages';
import { printerReasons, withQueueReasons } from './printerReasons';

const operationReasons = {
  bad_call: 'refusal_bad_call',
  sale_empty: 'refusal_sale_empty',
  sale_price_not_number: 'refusal_sale_price_not_number',
  sale_recorded_other_lines: 'refusal_sale_recorded_other_lines',
  sale_recorded_other_client: 'refusal_sale_recorded_other_client',
  sale_id_required: 'refusal_sale_id_required',
  sale_id_too_long: 'refusal_sale_id_too_long',
  sale_not_found: 'refusal_sale_not_found',
  sale_too_old_to_undo: 'refusal_sale_too_old_to_undo',
  line_name_too_long: 'refusal_line_name_too_long',
  quantity_not_positive: 'refusal_quantity_not_positive',
  reason_too_long: 'refusal_reason_too_long',
  name_required: 'refusal_name_required',
  name_too_long: 'refusal_name_too_long',
  amount_not_positive: 'refusal_amount_not_positive',
  product_not_found: 'refusal_product_not_found',
  product_barcode_required: 'refusal_product_barcode_required',
  min_stock_negative: 'refusal_min_stock_negative',
  pack_barcode_required: 'refusal_pack_barcode_required',
  pack_quantity_out_of_range: 'refusal_pack_quantity_out_of_range',
  barcode_taken: 'refusal_barcode_taken',
  barcode_is_own_pack: 'refusal_barcode_is_own_pack',
  invalid_dates: 'refusal_invalid_dates',
  invalid_day: 'refusal_invalid_day',
} as const satisfies Record<string, MessageKey>;

// The settings' checks: the receipt printer's form and the scale label layouts (the default
// minimum stock is refused as a product's is).
const settingsReasons = {
  printer_name_control_character: 'refusal_printer_name_control_character',
  printer_name_too_long: 'refusal_printer_name_too_long',
  receipt_width_out_of_range: 'refusal_receipt_width_out_of_range',
  receipt_header_too_many_lines: 'refusal_receipt_header_too_many_lines',
  receipt_header_line_control_character: 'refusal_receipt_header_line_control_character',
  receipt_header_line_too_long: 'refusal_receipt_header_line_too_long',
  receipt_footer_too_many_lines: 'refusal_receipt_footer_too_many_lines',
  receipt_footer_line_control_character: 'refusal_receipt_footer_line_control_character',
  receipt_footer_line_too_long: 'refusal_receipt_footer_line_too_long',
  scale_layouts_too_many: 'refusal_scale_layouts_too_many',
  scale_layout_length: 'refusal_scale_layout_length',
  scale_layout_unknown_character: 'refusal_scale_layout_unknown_character',
  scale_layout_last_not_check: 'refusal_scale_layout_last_not_check',
  scale_layout_no_value: 'refusal_scale_layout_no_value',
  scale_layout_value_split: 'refusal_scale_layout_value_split',
  scale_layout_price_check_size: 'refusal_scale_layout_price_check_size',
  scale_layout_decimals: 'refusal_scale_layout_decimals',
} as const satisfies Record<string, MessageKey>;

const reasons = new Map<string, MessageKey>(
  Object.entries({ ...operationReasons, ...settingsReasons, ...printerReasons }),
);

// Every code this page has a message for.
export const knownRefusalCodes: readonly string[] = [...reasons.keys()];

// Each {name} of the message takes the refusal's value of that name in one pass, so that a
// value the shop typed (a printer's path, a barcode) or the system's own words (a reason)
// are never read for placeholders. A message may also show the backend's own text, as
// {text}.
export function refusalMessage(error: unknown, t: Translate): string {
  const refusal = refusalOf(error);
  const key = reasons.get(refusal.code);
  if (key === undefined) return refusal.text;
  const values: Record<string, string> = { ...refusal.params, text: refusal.text };
  const message = t(key).replace(/\{(\w+)\}/g, (placeholder, name: string) => values[name] ?? placeholder);
  return withQueueReasons(message, refusal);
}

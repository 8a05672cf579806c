// Why the receipt printer refused a path or a print, by the code the backend gives it
// (src/printing/: receipt_printer.cpp, printer_path.cpp, device_output_*.cpp,
// print_queue_*.cpp, queue_state.cpp and print_error.cpp; src/bridge/bridge.cpp): the
// messages that lib/refusals.ts fills in with the printer's name as it came, and with the
// system's own words (why a device cannot be opened, what the print service said) quoted.

import type { Refusal } from './api';
import type { MessageKey } from './messages';

export const printerReasons = {
  printer_not_set: 'printer_reason_not_set',
  receipt_width_mismatch: 'printer_reason_width_mismatch',
  receipt_height_out_of_range: 'printer_reason_height',
  printer_not_printer: 'printer_reason_not_printer',
  printer_own_folder: 'printer_reason_own_folder',
  printer_foreign_file: 'printer_reason_foreign_file',
  printer_windows_port: 'printer_reason_windows_port',
  printer_cannot_open: 'printer_reason_cannot_open',
  printer_write_failed: 'printer_reason_write_failed',
  printer_service_down: 'printer_reason_service_down',
  printer_not_found: 'printer_reason_not_found',
  printer_refused: 'printer_reason_refused',
  printer_busy: 'printer_reason_busy',
  printer_stopped: 'printer_reason_stopped',
  printer_not_accepting: 'printer_reason_refusing',
  printer_timeout: 'printer_reason_timeout',
} as const satisfies Record<string, MessageKey>;

// A printer of the system that holds its jobs gives its reasons in the print service's own
// keywords ("paused", "media-empty-error") or sentence: they follow the message as they came.
export function withQueueReasons(message: string, refusal: Refusal): string {
  const reasons = refusal.params.reasons;
  return reasons ? `${message}: ${reasons}` : message;
}

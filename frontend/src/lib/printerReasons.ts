// Why the backend refused a receipt printer's path or a receipt, in the page's language.
// The receipt printer gives these reasons as fixed English sentences
// (src/printing/printer_path.cpp, src/printing/queue_state.cpp, src/bridge/bridge.cpp);
// each one known here becomes a message with the printer's name kept as it came. Any
// other text shows as it came.

import type { Params, Translate } from './i18n';
import type { MessageKey } from './messages';

type Reason = [RegExp, MessageKey, (groups: string[]) => Params];

// The params in the order they are filled in: the printer's name, typed by the shop, last,
// so that nothing in it is taken for a placeholder.
const reasons: Reason[] = [
  [
    /^the receipt printer ([\s\S]+) is neither a printer's device nor a file for receipts, whose name ends in \.bin or \.prn$/,
    'printer_reason_not_printer',
    ([printer]) => ({ printer }),
  ],
  [
    /^the receipt printer ([\s\S]+) is in the program's own folder ([\s\S]+): choose a folder of its own for the receipts$/,
    'printer_reason_own_folder',
    ([printer, folder]) => ({ folder, printer }),
  ],
  [
    /^the receipt printer ([\s\S]+) is a file that holds something else than receipts, which is left as it is$/,
    'printer_reason_foreign_file',
    ([printer]) => ({ printer }),
  ],
  [
    /^the receipt printer already has (\d+) jobs under way: this one was not sent; try again once they are done$/,
    'printer_reason_busy',
    ([count]) => ({ count }),
  ],
];

// A printer of the system that holds its jobs; its reasons are the print service's own
// keywords ("paused", "media-empty-error") or sentence, and stay as they came.
const queueFault = /^the printer "([\s\S]*)" (is stopped|does not accept jobs)(?:: ([\s\S]*))?$/;

export function printerReason(text: string, t: Translate): string {
  for (const [pattern, key, fill] of reasons) {
    const match = pattern.exec(text);
    if (match) return t(key, fill(match.slice(1)));
  }
  const fault = queueFault.exec(text);
  if (!fault) return text;
  const [, printer, state, why] = fault;
  const key: MessageKey = state === 'is stopped' ? 'printer_reason_stopped' : 'printer_reason_refusing';
  const said = t(key, { printer: printer! });
  return why ? `${said}: ${why}` : said;
}

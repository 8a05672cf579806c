// The receipt printer's rules: its settings and their form, what follows a sale, and the
// queue that sends one print at a time, in order, receipts and labels alike.

import { refusalOf, type Refusal } from './api';
import type { Params } from './i18n';
import type { MessageKey } from './messages';
import type { PrinterSettings } from './types';

export type PrintReceipts = PrinterSettings['print_receipts'];

export const DEFAULT_PRINTER_SETTINGS: PrinterSettings = {
  receipt_printer: '',
  receipt_width: 576,
  print_receipts: 'off',
  open_drawer: false,
  receipt_header: [],
  receipt_footer: [],
};

export const PAPER_WIDTHS = [
  { dots: 384, label: '58 mm' },
  { dots: 576, label: '80 mm' },
] as const;

// The settings as the dialog edits them: the lines as one text each, the width as a
// paper size or a number of dots typed.
export interface PrinterForm {
  printer: string;
  paper: '384' | '576' | 'other';
  dots: string;
  mode: PrintReceipts;
  drawer: boolean;
  header: string;
  footer: string;
}

export function toForm(settings: PrinterSettings): PrinterForm {
  const width = settings.receipt_width;
  const paper = width === 384 || width === 576 ? (String(width) as '384' | '576') : 'other';
  return {
    printer: settings.receipt_printer,
    paper,
    dots: String(width),
    mode: settings.print_receipts,
    drawer: settings.open_drawer,
    header: settings.receipt_header.join('\n'),
    footer: settings.receipt_footer.join('\n'),
  };
}

// Blank lines go; the backend checks the counts and the width and says what is wrong.
function lines(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter((l) => l !== '');
}

export function fromForm(form: PrinterForm): PrinterSettings {
  const dots = form.paper === 'other' ? Number(form.dots.trim()) : Number(form.paper);
  return {
    receipt_printer: form.printer.trim(),
    // Not a number: 0, which the backend refuses with its own reason.
    receipt_width: Number.isFinite(dots) ? dots : 0,
    print_receipts: form.mode,
    open_drawer: form.drawer,
    receipt_header: lines(form.header),
    receipt_footer: lines(form.footer),
  };
}

// What follows a sale: its receipt printed, offered or not; the drawer opened with the
// receipt, alone or not at all. A debt sale takes no cash, so the drawer stays shut.
export interface AfterSale {
  receipt: 'print' | 'offer' | 'none';
  drawer: 'with_receipt' | 'alone' | 'none';
}

export function afterSale(settings: PrinterSettings, debt: boolean): AfterSale {
  const receipt =
    settings.print_receipts === 'always' ? 'print' : settings.print_receipts === 'ask' ? 'offer' : 'none';
  if (debt || !settings.open_drawer) return { receipt, drawer: 'none' };
  return { receipt, drawer: receipt === 'print' ? 'with_receipt' : 'alone' };
}

// What the failure bar shows of a print that failed: what failed and the backend's
// reason, and its button, which puts the print back in the queue.
export interface PrintFailure {
  message: MessageKey;
  params?: Params;
  action: MessageKey;
  // The backend's reason, which lib/refusals says in the page's language.
  reason: Refusal;
  retry(): void;
}

// A print as the queue takes it, in parts sent one after the other: a receipt or the
// drawer's pulse is one part, a run of labels one part a label. What the bar says is
// given the number of parts left unprinted.
export interface QueuedPrint {
  parts: readonly (() => Promise<unknown>)[];
  failed(left: number): Pick<PrintFailure, 'message' | 'params' | 'action'>;
}

// The one lane to the receipt printer, as the backend has: prints go one after the
// other, receipts and labels alike, in the order asked, so that a print drawn slowly
// never lets the next one overtake it on paper. A part that fails stops its print, which
// is reported with a retry that queues it again from that part (the ones before it are
// on paper); the prints behind it go on.
export class PrintQueue {
  #tail: Promise<unknown> = Promise.resolve();
  readonly #failed: (failure: PrintFailure) => void;

  constructor(failed: (failure: PrintFailure) => void) {
    this.#failed = failed;
  }

  // True once every part is sent, false when one failed.
  add(print: QueuedPrint): Promise<boolean> {
    return this.#add(print, 0);
  }

  // The print starts once the ones before it are over, and never in the caller's own
  // turn: a sale's code runs to its end (the cart cleared) before its receipt is drawn.
  #add(print: QueuedPrint, from: number): Promise<boolean> {
    const run = this.#tail
      .then(() => new Promise<void>((r) => setTimeout(r)))
      .then(() => this.#run(print, from));
    this.#tail = run;
    return run;
  }

  async #run(print: QueuedPrint, from: number): Promise<boolean> {
    for (let part = from; part < print.parts.length; part++) {
      try {
        await print.parts[part]!();
      } catch (error) {
        this.#failed({
          ...print.failed(print.parts.length - part),
          reason: refusalOf(error),
          retry: () => void this.#add(print, part),
        });
        return false;
      }
    }
    return true;
  }
}

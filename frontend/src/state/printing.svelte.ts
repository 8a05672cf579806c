// The receipt printer: its settings and the dialog's form for them, the receipt after a
// sale (printed, offered or not) and the drawer, reprints, statements, day closes, the
// test receipt and labels, all through one queue, and the message of a print that
// failed. The rules are in lib/printing.

import { backend, refusalOf, type Refusal } from '../lib/api';
import type { CashPaid } from '../lib/change';
import type { Translate } from '../lib/i18n';
import {
  afterSale,
  DEFAULT_PRINTER_SETTINGS,
  fromForm,
  PrintQueue,
  toForm,
  type PrinterForm,
  type PrintFailure,
} from '../lib/printing';
import type { RasterImage } from '../lib/raster';
import {
  dayCloseReceipt,
  localStamp,
  saleReceipt,
  statementReceipt,
  testReceipt,
  type Receipt,
  type ReceiptItem,
  type ReceiptShop,
} from '../lib/receipt';
import { receiptRaster } from '../lib/receiptCanvas';
import type { Client, ClientHistoryItem, DayClose, PrinterSettings, PrintJob, Sale } from '../lib/types';

export interface PrintingDeps {
  t: Translate;
  // The page's language, which the receipt is written in.
  lang(): string;
  // A debt sale's client, as the clients list names them.
  clientName(id: number): string;
}

// A sale as the cart reports it once it is committed.
export interface SoldSale {
  // The stored sale's id.
  number: number;
  clientId: number;
  items: ReceiptItem[];
  // The cash handed over and the change, when the cashier typed the cash.
  paid?: CashPaid | null;
}

const RECEIPT_JOB: PrintJob = { cut: true, open_drawer: false };

export class PrintingState {
  settings = $state.raw<PrinterSettings>(DEFAULT_PRINTER_SETTINGS);
  // The system's printers, offered in the dialog's printer field.
  printers = $state.raw<string[]>([]);
  form = $state<PrinterForm>(toForm(DEFAULT_PRINTER_SETTINGS));
  // While the form waits for the stored settings it cannot be edited: what was typed
  // into it would be replaced when they arrive.
  formLoading = $state(false);
  formError = $state.raw<Refusal | null>(null);
  formSaved = $state(false);
  // The last sale's receipt, offered when receipts are asked for.
  offered = $state.raw<{ sale: SoldSale; date: string } | null>(null);
  failure = $state.raw<PrintFailure | null>(null);

  readonly #deps: PrintingDeps;
  readonly #queue = new PrintQueue((failure) => (this.failure = failure));

  constructor(deps: PrintingDeps) {
    this.#deps = deps;
  }

  load = async (): Promise<void> => {
    try {
      this.settings = await backend().GetPrinterSettings();
    } catch (error) {
      console.error('Failed to load the printer settings:', error);
    }
  };

  // The settings dialog opens on the settings as stored, read again: it may open before
  // the start-up load has answered, and a form of defaults saved would lose them.
  openForm = async (): Promise<void> => {
    this.formError = null;
    this.formSaved = false;
    this.formLoading = true;
    backend()
      .ListPrinters()
      .then((names) => (this.printers = names ?? []))
      .catch(() => (this.printers = []));
    await this.load();
    this.form = toForm(this.settings);
    this.formLoading = false;
  };

  save = async (): Promise<boolean> => {
    this.formError = null;
    this.formSaved = false;
    try {
      this.settings = await backend().SavePrinterSettings(fromForm(this.form));
    } catch (error) {
      this.formError = refusalOf(error);
      return false;
    }
    this.form = toForm(this.settings);
    this.formSaved = true;
    return true;
  };

  // The test receipt prints what the form says, so the form is saved first.
  printTest = async (): Promise<void> => {
    if (!(await this.save())) return;
    const { receipt_width } = this.settings;
    this.#print(
      () => testReceipt(receipt_width, localStamp(Date.now()), this.#shop(), this.#deps.lang()),
      RECEIPT_JOB,
    );
  };

  // Runs after the sale is committed and never waits for the printer: the cart goes on.
  sold = (sale: SoldSale): void => {
    const plan = afterSale(this.settings, sale.clientId > 0);
    const date = localStamp(Date.now());
    this.offered = plan.receipt === 'offer' ? { sale, date } : null;
    if (plan.receipt === 'print') this.#printSale(sale, date, plan.drawer === 'with_receipt');
    if (plan.drawer === 'alone') this.#openDrawer();
  };

  printOffered = (): void => {
    const offered = this.offered;
    if (!offered) return;
    this.offered = null;
    this.#printSale(offered.sale, offered.date, false);
  };

  dismissOffer = (): void => {
    this.offered = null;
  };

  // A sale of the statistics view, from its card's own data, marked as a copy.
  reprint = (row: Sale): void => {
    const client = row.client_id > 0 ? { name: row.client_name } : null;
    const sale = {
      number: row.id,
      date: row.date,
      items: row.items ?? [],
      client,
      copy: true,
      total: row.total_price,
    };
    this.#print(() => saleReceipt(sale, this.#shop(), this.#deps.lang()), RECEIPT_JOB);
  };

  printStatement = (client: Client, history: readonly ClientHistoryItem[], balance: number): void => {
    const date = localStamp(Date.now());
    const entries = [...history];
    this.#print(
      () => statementReceipt(client, entries, balance, date, this.#shop(), this.#deps.lang()),
      RECEIPT_JOB,
    );
  };

  dayClose = (close: DayClose): void => {
    const date = localStamp(Date.now());
    this.#print(() => dayCloseReceipt(close, date, this.#shop(), this.#deps.lang()), RECEIPT_JOB);
  };

  // Labels, each drawn at the paper width of the moment and cut after; true once all
  // are printed. One that fails stops the run, and "Print again" goes on from it.
  printLabels = (labels: readonly ((width: number) => RasterImage)[]): Promise<boolean> =>
    this.#queue.add({
      parts: labels.map((draw) => () => backend().PrintImage(draw(this.settings.receipt_width), RECEIPT_JOB)),
      failed: (left) => ({ message: 'labels_print_failed', params: { count: left }, action: 'print_again' }),
    });

  retry = (): void => {
    const failure = this.failure;
    this.failure = null;
    failure?.retry();
  };

  dismissFailure = (): void => {
    this.failure = null;
  };

  #shop(): ReceiptShop {
    return { header: this.settings.receipt_header, footer: this.settings.receipt_footer };
  }

  #printSale(sale: SoldSale, date: string, openDrawer: boolean): void {
    this.#print(
      async () => {
        const client = sale.clientId > 0 ? await this.#debtClient(sale.clientId) : null;
        return saleReceipt(
          { number: sale.number, date, items: sale.items, client, paid: sale.paid },
          this.#shop(),
          this.#deps.lang(),
        );
      },
      { cut: true, open_drawer: openDrawer },
    );
  }

  // The client's balance after the sale; the receipt goes without it when it cannot be read.
  async #debtClient(id: number): Promise<{ name: string; balance?: number }> {
    const name = this.#deps.clientName(id);
    try {
      return { name, balance: (await backend().GetClientHistory(id)).balance };
    } catch {
      return { name };
    }
  }

  // The receipt's content is made once; each attempt draws it at the paper width of the
  // moment, so that "Print again" after a corrected width prints it right.
  #print(content: () => Receipt | Promise<Receipt>, job: PrintJob): void {
    let made: Promise<Receipt> | undefined;
    void this.#queue.add({
      parts: [
        async () => {
          made ??= Promise.resolve(content());
          const image = await receiptRaster(await made, this.settings.receipt_width);
          await backend().PrintImage(image, job);
        },
      ],
      failed: () => ({ message: 'print_failed', action: 'print_again' }),
    });
  }

  #openDrawer(): void {
    void this.#queue.add({
      parts: [() => backend().OpenDrawer()],
      failed: () => ({ message: 'drawer_failed', action: 'open_again' }),
    });
  }
}

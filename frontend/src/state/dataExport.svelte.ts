// Exporting a view's table: the dialog's choices and the file handed to the user through
// the save dialog (lib/saveFile). The tables and the CSV
// are written by lib/exportRows.

import writeXlsxFile from 'write-excel-file/browser';
import { backend } from '../lib/api';
import { refusalMessage } from '../lib/refusals';
import {
  clientsTable,
  exportFileName,
  inventoryTable,
  lowStockTable,
  salesTable,
  toCsv,
  type ExportKind,
  type Separator,
  type Table,
} from '../lib/exportRows';
import type { Translate } from '../lib/i18n';
import type { LowStockLine } from '../lib/lowStock';
import { saveFile } from '../lib/saveFile';
import type { Product, Sale } from '../lib/types';

export interface ExportDeps {
  t: Translate;
  rightToLeft(): boolean;
  products(): readonly Product[];
  // The statistics' period, every row of it.
  sales(): Promise<readonly Sale[]>;
  lowStock(): readonly LowStockLine[];
}

export type ExportFormat = 'xlsx' | 'csv';

export class DataExportState {
  kind = $state<ExportKind | null>(null);
  format = $state<ExportFormat>('xlsx');
  separator = $state<Separator>(',');
  busy = $state(false);
  failure = $state('');

  readonly #deps: ExportDeps;

  constructor(deps: ExportDeps) {
    this.#deps = deps;
  }

  open = (kind: ExportKind): void => {
    this.kind = kind;
    this.failure = '';
  };

  close = (): void => {
    this.kind = null;
  };

  run = async (): Promise<void> => {
    const kind = this.kind;
    if (!kind || this.busy) return;
    this.busy = true;
    this.failure = '';
    try {
      const table = await this.#table(kind);
      const blob =
        this.format === 'csv'
          ? new Blob([toCsv(table, this.separator)], { type: 'text/csv;charset=utf-8' })
          : await writeXlsxFile([table.header, ...table.rows], {
              sheet: table.name,
              rightToLeft: this.#deps.rightToLeft(),
            }).toBlob();
      // A save dialog closed without saving leaves the export dialog open.
      if (await saveFile(blob, exportFileName(table.name, Date.now(), this.format))) this.kind = null;
    } catch (error) {
      this.failure = refusalMessage(error, this.#deps.t);
    } finally {
      this.busy = false;
    }
  };

  async #table(kind: ExportKind): Promise<Table> {
    const t = this.#deps.t;
    if (kind === 'inventory') return inventoryTable(this.#deps.products(), t);
    if (kind === 'sales') return salesTable(await this.#deps.sales(), t);
    if (kind === 'low_stock') return lowStockTable(this.#deps.lowStock(), t);
    return clientsTable((await backend().GetClients()) ?? [], t);
  }
}

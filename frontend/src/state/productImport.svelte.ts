// Bringing products in from a file: read it, match its columns, check it with a dry run,
// then write it in one call. The rules are in lib/productFile (read in a worker, so that
// the till keeps answering), lib/importMapping and lib/importReasons; this module keeps
// the steps.

import { backend } from '../lib/api';
import type { Translate } from '../lib/i18n';
import {
  rowsRefusal,
  unreadableRefusal,
  type Encoding,
  type FileKind,
  type Refusal,
} from '../lib/importFile';
import {
  buildRows,
  countRows,
  fileRowOf,
  matchHeaders,
  type BuiltRows,
  type Mapping,
} from '../lib/importMapping';
import type { Sheet } from '../lib/importRead';
import { noteText, reasonText } from '../lib/importReasons';
import type { MessageKey } from '../lib/messages';
import { refusalMessage } from '../lib/refusals';
import ProductFileWorker from '../lib/productFile.worker.ts?worker';
import { kindOf, type FileReading, type ReadMessage, type ReadRequest } from '../lib/productFile';
import type { ImportField, ImportOptions, ImportResult } from '../lib/types';

export const PREVIEW_ROWS = 8;

export interface ImportDeps {
  t: Translate;
  loadProducts(ids: readonly number[]): Promise<void>;
  // Built-in products the import took out: out of the page's catalogue and the cart.
  productsRemoved(ids: readonly number[]): void;
}

export type ImportStep = 'closed' | 'reading' | 'mapping' | 'checking' | 'checked' | 'writing' | 'done';

export class ProductImportState {
  step = $state<ImportStep>('closed');
  // The one line that says why a file is refused, shown in the inventory.
  refusal = $state('');
  // Why a call failed, or the check refused the mapping, in the page's language.
  failure = $state('');
  progress = $state(0);
  fileName = $state('');
  kind = $state<FileKind>('csv');
  encoding = $state<Encoding>('utf-8');
  sheets = $state.raw<Sheet[]>([]);
  sheetIndex = $state(0);
  mapping = $state<Mapping>(matchHeaders([]));
  existing = $state<ImportOptions['existing']>('update');
  // Off unless asked: the sample products go only when the shop says so.
  removeBuiltin = $state(false);
  result = $state.raw<ImportResult | null>(null);

  readonly records = $derived(this.sheets[this.sheetIndex]?.records ?? []);
  readonly header = $derived(this.records[0] ?? []);
  readonly preview = $derived(this.records.slice(1, 1 + PREVIEW_ROWS));
  // Made when first read, at the check: the preview needs only their count.
  readonly built = $derived<BuiltRows>(
    buildRows(this.records, this.mapping, this.sheets[this.sheetIndex]?.numbers),
  );
  readonly rowCount = $derived(countRows(this.records, this.mapping));
  // The refused rows with their numbers in the file, each reason in the page's language.
  readonly refused = $derived(
    (this.result?.refused ?? []).map((r) => ({
      row: fileRowOf(r.row, this.built.fileRows),
      reason: reasonText(r, this.built.fileRows, this.#deps.t),
    })),
  );

  // The rows read otherwise than written, each with its number in the file.
  readonly notes = $derived(
    (this.result?.notes ?? []).map((n) => ({
      row: fileRowOf(n.row, this.built.fileRows),
      note: noteText(n, this.#deps.t),
    })),
  );
  // What the write would change: nothing, and Import stays off.
  readonly changes = $derived(
    this.result ? this.result.created + this.result.updated + this.result.removed.length : 0,
  );

  readonly counts = $derived<{ key: string; label: MessageKey; value: number }[]>(
    this.result
      ? [
          { key: 'created', label: 'import_new', value: this.result.created },
          { key: 'updated', label: 'import_updated', value: this.result.updated },
          { key: 'unchanged', label: 'import_unchanged', value: this.result.unchanged },
          { key: 'refused', label: 'import_refused', value: this.result.refused.length },
          ...(this.removeBuiltin
            ? [{ key: 'removed', label: 'import_removed' as const, value: this.result.removed.length }]
            : []),
        ]
      : [],
  );

  #file: File | null = null;
  // A reader started as the file picker opens, so that its script is loaded while the user
  // looks for the file; the next reading takes it.
  #ready: Worker | null = null;
  // Ends the reading under way, if any.
  #stop: (() => void) | null = null;
  readonly #deps: ImportDeps;

  constructor(deps: ImportDeps) {
    this.#deps = deps;
  }

  prepare = (): void => {
    this.#ready ??= new ProductFileWorker();
  };

  // A file from the picker: refused in one line, or read and shown for matching.
  pick = async (file: File): Promise<void> => {
    this.refusal = '';
    this.failure = '';
    const kind = await kindOf(file);
    if (typeof kind !== 'string') return this.#refuse(kind);
    this.#file = file;
    this.fileName = file.name;
    await this.#read(null);
  };

  // A wrong guess of the encoding shows in the preview; another one reads the file again.
  setEncoding = async (encoding: Encoding): Promise<void> => {
    this.encoding = encoding;
    await this.#read(encoding);
  };

  setSheet = (index: number): void => {
    this.sheetIndex = index;
    this.mapping = matchHeaders(this.header);
    this.result = null;
  };

  setField = (field: ImportField, column: number | null): void => {
    this.mapping = { ...this.mapping, [field]: column };
  };

  // The dry run: what the file would do, row by row.
  check = async (): Promise<void> => {
    const rows = this.built.rows;
    if (rows.length === 0) return this.#refuse({ key: 'import_refused_empty' }, true);
    const tooMany = rowsRefusal(rows.length);
    if (tooMany) return this.#refuse(tooMany, true);
    this.step = 'checking';
    this.failure = '';
    try {
      this.result = await backend().ImportProducts(rows, this.#options(true));
      this.step = 'checked';
    } catch (error) {
      this.failure = refusalMessage(error, this.#deps.t);
      this.step = 'mapping';
    }
  };

  back = (): void => {
    this.result = null;
    this.step = 'mapping';
  };

  // One call writes every accepted row; the products it wrote are loaded again after it.
  confirm = async (): Promise<void> => {
    this.step = 'writing';
    this.failure = '';
    try {
      this.result = await backend().ImportProducts(this.built.rows, this.#options(false));
      this.step = 'done';
      if (this.result.removed.length > 0) this.#deps.productsRemoved(this.result.removed);
      await this.#deps.loadProducts(this.result.written);
    } catch (error) {
      this.failure = refusalMessage(error, this.#deps.t);
      this.step = 'checked';
    }
  };

  close = (): void => {
    this.#stopReading();
    this.step = 'closed';
    // Each import asks anew whether the sample goes.
    this.removeBuiltin = false;
    this.sheets = [];
    this.result = null;
    this.#file = null;
  };

  // The file read in a worker of its own; closing the import, or reading again, ends it.
  async #read(encoding: Encoding | null): Promise<void> {
    const file = this.#file;
    if (!file) return;
    this.#stopReading();
    this.step = 'reading';
    this.progress = 0;
    const reading = await new Promise<FileReading | null>((resolve) => {
      const worker = this.#ready ?? new ProductFileWorker();
      this.#ready = null;
      const finish = (answer: FileReading | null) => {
        worker.terminate();
        this.#stop = null;
        resolve(answer);
      };
      this.#stop = () => finish(null);
      worker.onmessage = ({ data }: MessageEvent<ReadMessage>) => {
        if ('progress' in data) this.progress = data.progress;
        else finish(data.reading);
      };
      worker.onerror = () => finish({ refusal: unreadableRefusal });
      worker.postMessage({ file, encoding } satisfies ReadRequest);
    });
    if (!reading) return;
    if ('refusal' in reading) return this.#refuse(reading.refusal);
    this.kind = reading.kind;
    this.encoding = reading.encoding;
    // The columns are matched again on every reading: another encoding reads the
    // headers anew.
    this.sheets = reading.sheets;
    this.setSheet(0);
    this.step = 'mapping';
  }

  #options(dryRun: boolean): ImportOptions {
    return { dry_run: dryRun, existing: this.existing, remove_builtin: this.removeBuiltin };
  }

  #stopReading(): void {
    this.#stop?.();
  }

  // A refused file closes the import; a refusal at the check keeps the mapping open.
  #refuse(refusal: Refusal, keepOpen = false): void {
    const text = this.#deps.t(refusal.key, refusal.params);
    if (keepOpen) {
      this.failure = text;
      this.step = 'mapping';
      return;
    }
    this.close();
    this.refusal = text;
  }
}

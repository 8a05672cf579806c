// The "Print labels" dialog: the products it was opened for, the choices of kind, sheet,
// copies, margins and first position, the sheets they make, and the two ways out: the
// system's print dialog for the sheets, or one label at a time on the receipt printer,
// through the printer's queue, whose failure bar tells of a label run that failed.

import { formatPrice } from '../lib/format';
import type { Translate } from '../lib/i18n';
import {
  centredSpacing,
  clampCopies,
  layoutById,
  layoutsOf,
  placeLabels,
  spacingFault,
  withCopies,
  type LabelKind,
  type Placement,
  type Spacing,
} from '../lib/labelSheets';
import { labelEntries, type LabelEntry } from '../lib/labels';
import type { RasterImage } from '../lib/raster';
import { thermalLabel } from '../lib/thermalLabel';
import type { Product } from '../lib/types';

export interface LabelsDeps {
  t: Translate;
  // Labels go to the receipt printer once one is chosen in the settings.
  receiptPrinterChosen(): boolean;
  // Queues labels, each drawn at the width it is given; true once all are printed.
  printLabels(labels: readonly ((width: number) => RasterImage)[]): Promise<boolean>;
}

export interface PlacedLabel {
  entry: LabelEntry;
  placement: Placement;
}

export class LabelsState {
  // null while the dialog is closed.
  products = $state.raw<Product[] | null>(null);
  kind = $state<LabelKind>('barcode');
  layoutId = $state(layoutsOf('barcode')[0]!.id);
  copies = $state<number | null>(1);
  start = $state<number | null>(1);
  spacing = $state<Spacing>(centredSpacing(layoutsOf('barcode')[0]!));
  thermalBusy = $state(false);
  thermalNote = $state('');

  layout = $derived(layoutById(this.layoutId));
  readonly #chosen = $derived(labelEntries(this.products ?? [], this.kind));
  refused = $derived(this.#chosen.refused);
  labels = $derived(withCopies(this.#chosen.entries, clampCopies(this.copies)));
  spacingFault = $derived(spacingFault(this.layout, this.spacing));
  readonly #placed = $derived(placeLabels(this.layout, this.spacing, this.labels.length, this.start ?? 1));
  sheetCount = $derived(this.#placed.sheets);
  // The labels of each sheet, sheet by sheet.
  sheets = $derived.by(() => {
    const sheets: PlacedLabel[][] = Array.from({ length: this.#placed.sheets }, () => []);
    this.#placed.placements.forEach((placement, i) =>
      sheets[placement.sheet]!.push({ entry: this.labels[i]!, placement }),
    );
    return sheets;
  });
  canPrint = $derived(this.labels.length > 0 && this.spacingFault === null);

  readonly #deps: LabelsDeps;

  constructor(deps: LabelsDeps) {
    this.#deps = deps;
  }

  get noReceiptPrinter(): boolean {
    return !this.#deps.receiptPrinterChosen();
  }

  get canPrintThermal(): boolean {
    return this.kind === 'barcode' && this.labels.length > 0 && !this.noReceiptPrinter;
  }

  open = (products: readonly Product[]): void => {
    this.products = products.slice();
    this.start = 1;
    this.thermalNote = '';
  };

  close = (): void => {
    this.products = null;
  };

  setKind = (kind: LabelKind): void => {
    this.kind = kind;
    this.setLayout(layoutsOf(kind)[0]!.id);
  };

  // A new sheet starts centred, from its first position.
  setLayout = (id: string): void => {
    this.layoutId = id;
    this.spacing = centredSpacing(layoutById(id));
    this.start = 1;
  };

  centre = (): void => {
    this.spacing = centredSpacing(this.layout);
  };

  print = (): void => {
    if (this.canPrint) window.print();
  };

  // Each barcode label (copies included) as its own image, cut after each.
  printOnReceiptPrinter = async (): Promise<void> => {
    if (this.thermalBusy || !this.canPrintThermal) return;
    const count = this.labels.length;
    this.thermalBusy = true;
    this.thermalNote = '';
    const printed = await this.#deps.printLabels(
      this.labels.map(
        ({ product, symbol }) =>
          (width: number) =>
            thermalLabel(width, product.name, formatPrice(product.sell_price), symbol!),
      ),
    );
    this.thermalBusy = false;
    if (printed) this.thermalNote = this.#deps.t('labels_thermal_sent', { count });
  };
}

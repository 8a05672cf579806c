// The product editor's form: the product being edited and the copies that tell whether
// it holds unsaved changes.

import type { Product } from '../lib/types';

const NEW_PRODUCT: Product = {
  id: 0,
  name: '',
  cost_price: 0,
  sell_price: 0,
  barcodes: [],
  track_stock: false,
  stock_qty: 0,
  in_quick_sell: false,
  is_weighable: false,
  sort_order: 0,
};

export class EditorState {
  editForm = $state<Product | null>(null);
  editBarcodes = $state<string[]>([]);
  editSnapshot = $state.raw<Product | null>(null);
  editSnapshotBarcodes = $state.raw<string[]>([]);
  awaitingFirstBarcode = $state(false);
  showScanModal = $state(false);

  loadIntoEditor(product: Product): void {
    const barcodes = [...(product.barcodes ?? [])];
    this.editForm = { ...product, barcodes: [...barcodes] };
    this.editBarcodes = [...barcodes];
    this.editSnapshot = { ...product, barcodes: [...barcodes] };
    this.editSnapshotBarcodes = [...barcodes];
  }

  // A new product without a code waits for its first code with the scan dialog open.
  awaitFirstBarcode(): void {
    this.awaitingFirstBarcode = true;
    this.showScanModal = true;
  }

  // A new form holding the code; its snapshot has no barcode, so it counts as changed
  // from its first moment.
  startWithCode(code: string): void {
    this.editForm = { ...NEW_PRODUCT, barcodes: [] };
    this.editBarcodes = [code];
    this.editSnapshot = { ...NEW_PRODUCT, barcodes: [] };
    this.editSnapshotBarcodes = [];
    this.awaitingFirstBarcode = false;
  }
}

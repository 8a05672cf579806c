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
  // The other product that already carries a scanned code, while the conflict shows.
  conflict = $state.raw<{ product: Product; code: string } | null>(null);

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

  // A stored product in the form takes its fresh record after a catalogue load.
  refresh(products: readonly Product[]): void {
    const id = this.editForm?.id;
    if (!id) return;
    const fresh = products.find((p) => p.id === id);
    if (fresh) this.loadIntoEditor(fresh);
  }

  // A valid code scanned for the form; `owner` is the product that carries it, if any.
  takeBarcode(code: string, owner: Product | null): void {
    if (owner && owner.id !== 0 && owner.id !== this.editForm?.id) {
      this.conflict = { product: owner, code };
    } else if (this.awaitingFirstBarcode) {
      this.startWithCode(code);
    } else if (!this.editBarcodes.includes(code)) {
      this.editBarcodes.push(code);
    }
    this.awaitingFirstBarcode = false;
    this.showScanModal = false;
  }
}

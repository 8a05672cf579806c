// The product editor: the form, its snapshot for the unsaved-changes test, the dialogs
// around it, and what to do once the unsaved-changes prompt is answered. It lives in
// the page's root, so an open form survives view changes.

import { backend } from '../lib/api';
import {
  formOf,
  hasChanges,
  newProductForm,
  productToSave,
  profitPercent,
  withBarcode,
  type EditForm,
} from '../lib/editor';
import type { Translate } from '../lib/i18n';
import { OneAtATime } from '../lib/oneAtATime';
import { readPackQuantity, samePacks, withPack, withoutPack } from '../lib/packs';
import { refusalMessage } from '../lib/refusals';
import { baseCodeOf, soldByWeight, type ItemCodeFault, type ScaleLayout } from '../lib/scaleLabel';
import type { Pack, Product } from '../lib/types';
import type { View } from '../lib/views';

export type PendingAction =
  { kind: 'view'; view: View } | { kind: 'add' } | { kind: 'edit'; product: Product };

// What the editor needs from the rest of the page.
export interface EditorDeps {
  t: Translate;
  loadCatalog(): Promise<void>;
  // Switches the view directly, without asking about unsaved changes again.
  setView(view: View): void;
  removeCartLine(productId: number): void;
  // The code as stored, or null once the refusal is shown.
  acceptBarcode(text: string): string | null;
  alert(text: string): void;
  // Back at the till with the product just made from a scanned code, in the cart.
  sell(product: Product): void;
}

// The pack dialog's fields and what is wrong with them.
export interface PackPrompt {
  code: string;
  quantity: string;
  fault: { key: 'pack_quantity_range' } | { key: 'pack_code_taken'; name: string } | null;
}

// The scale label dialog: the shop's layouts, the one chosen (by its place) and the item
// code typed.
export interface ScaleLabelPrompt {
  layouts: readonly ScaleLayout[];
  layout: number;
  itemCode: string;
  fault: ItemCodeFault | null;
}

export class EditorState {
  editForm = $state<EditForm | null>(null);
  editBarcodes = $state<string[]>([]);
  editPacks = $state.raw<Pack[]>([]);
  editSnapshotPacks = $state.raw<Pack[]>([]);
  packPrompt = $state<PackPrompt | null>(null);
  scaleLabelPrompt = $state<ScaleLabelPrompt | null>(null);
  editSnapshot = $state.raw<EditForm | null>(null);
  editSnapshotBarcodes = $state.raw<string[]>([]);
  pendingAction = $state.raw<PendingAction | null>(null);
  awaitingFirstBarcode = $state(false);
  showScanModal = $state(false);
  conflict = $state.raw<{ product: Product; code: string } | null>(null);
  showUnsavedModal = $state(false);
  showPriceWarning = $state(false);

  hasUnsavedChanges = $derived(
    hasChanges(this.editForm, this.editSnapshot, this.editBarcodes, this.editSnapshotBarcodes) ||
      !samePacks(this.editPacks, this.editSnapshotPacks),
  );
  profitPercent = $derived(profitPercent(this.editForm));

  // A save in flight: a second press of Save (a double click) must not send the same
  // new product again, which the backend would refuse as a barcode conflict.
  readonly #saving = new OneAtATime();
  readonly #deps: EditorDeps;
  // The form was opened for a code the till did not know: once saved, it is sold.
  #sellOnSave = false;

  constructor(deps: EditorDeps) {
    this.#deps = deps;
  }

  #loadIntoEditor(product: Product): void {
    const barcodes = product.barcodes ?? [];
    this.editForm = formOf(product);
    this.editBarcodes = barcodes.slice();
    this.editSnapshot = formOf(product);
    this.editSnapshotBarcodes = barcodes.slice();
    this.editPacks = product.packs ?? [];
    this.editSnapshotPacks = product.packs ?? [];
  }

  close = (): void => {
    this.editForm = null;
    this.editBarcodes = [];
    this.editSnapshot = null;
    this.editSnapshotBarcodes = [];
    this.editPacks = [];
    this.editSnapshotPacks = [];
    this.packPrompt = null;
    this.scaleLabelPrompt = null;
    this.#sellOnSave = false;
  };

  openPackPrompt = (): void => {
    this.packPrompt = { code: '', quantity: '', fault: null };
  };

  closePackPrompt = (): void => {
    this.packPrompt = null;
  };

  // A pack's code must be free, or already this product's pack (its count then changes).
  confirmPack = async (): Promise<void> => {
    const prompt = this.packPrompt;
    if (!prompt || !this.editForm) return;
    const quantity = readPackQuantity(prompt.quantity);
    if (quantity === null) {
      prompt.fault = { key: 'pack_quantity_range' };
      return;
    }
    const code = this.#deps.acceptBarcode(prompt.code.trim());
    if (code === null) return;
    if (this.editBarcodes.includes(code)) {
      prompt.fault = { key: 'pack_code_taken', name: this.editForm.name };
      return;
    }
    let owner: Product | null = null;
    try {
      owner = await backend().GetProductByBarcode(code);
    } catch {
      // No product carries the code.
    }
    if (owner && owner.id !== 0 && owner.id !== this.editForm.id) {
      prompt.fault = { key: 'pack_code_taken', name: owner.name };
      return;
    }
    this.editPacks = withPack(this.editPacks, { barcode: code, quantity });
    this.packPrompt = null;
  };

  removePack = (code: string): void => {
    this.editPacks = withoutPack(this.editPacks, code);
  };

  openScaleLabelPrompt = (layouts: readonly ScaleLayout[]): void => {
    this.scaleLabelPrompt = { layouts, layout: 0, itemCode: '', fault: null };
  };

  closeScaleLabelPrompt = (): void => {
    this.scaleLabelPrompt = null;
  };

  // The item's base code joins the barcodes as a scanned code would; a weight layout's
  // labels hold a weight, so its product is sold by weight.
  confirmScaleLabel = async (): Promise<void> => {
    const prompt = this.scaleLabelPrompt;
    if (!prompt) return;
    const layout = prompt.layouts[prompt.layout]!;
    const base = baseCodeOf(layout, prompt.itemCode.trim());
    if (base.fault) {
      prompt.fault = base.fault;
      return;
    }
    this.scaleLabelPrompt = null;
    await this.handleEditorBarcode(base.code);
    // Not when the code is another product's: the conflict dialog then shows it.
    if (this.editForm && soldByWeight(layout) && this.editBarcodes.includes(base.code)) {
      this.editForm.is_weighable = true;
    }
  };

  #askFirst(action: PendingAction): void {
    this.pendingAction = action;
    this.showUnsavedModal = true;
  }

  handleOpenEdit = (product: Product): void => {
    if (this.editForm && this.editForm.id === product.id) return;
    if (this.hasUnsavedChanges) this.#askFirst({ kind: 'edit', product });
    else this.#loadIntoEditor(product);
  };

  handleOpenAdd = (): void => {
    if (this.hasUnsavedChanges) this.#askFirst({ kind: 'add' });
    else this.startNewProduct();
  };

  // Without a code the form waits for its first code with the scan dialog open; with
  // one, a new form holds it and counts as changed from its first moment.
  startNewProduct = (code?: string): void => {
    if (code === undefined) {
      this.awaitingFirstBarcode = true;
      this.showScanModal = true;
      return;
    }
    this.editForm = newProductForm();
    this.editBarcodes = [code];
    this.editSnapshot = newProductForm();
    this.editSnapshotBarcodes = [];
    this.editPacks = [];
    this.editSnapshotPacks = [];
    this.awaitingFirstBarcode = false;
  };

  // A code scanned at the till that no product has: a new form holding it, whose
  // product goes into the customer's cart once saved.
  startProductToSell = (code: string): void => {
    this.startNewProduct(code);
    this.#sellOnSave = true;
  };

  // A view switch that would lose changes waits for the unsaved-changes prompt.
  guardViewSwitch = (view: View): boolean => {
    if (!this.hasUnsavedChanges) return true;
    this.#askFirst({ kind: 'view', view });
    return false;
  };

  setShowScanModal = (open: boolean): void => {
    this.showScanModal = open;
    if (!open) this.awaitingFirstBarcode = false;
  };

  handleEditorBarcode = async (text: string): Promise<void> => {
    if (text.trim() === '') return;
    const code = this.#deps.acceptBarcode(text.trim());
    if (code === null) return;
    let owner: Product | null = null;
    try {
      owner = await backend().GetProductByBarcode(code);
    } catch {
      // No product carries the code: it is free for this form.
    }
    if (owner && owner.id !== 0 && (!this.editForm || owner.id !== this.editForm.id)) {
      this.conflict = { product: owner, code };
      this.setShowScanModal(false);
      return;
    }
    if (this.awaitingFirstBarcode) this.startNewProduct(code);
    else if (this.editForm) this.editBarcodes = withBarcode(this.editBarcodes, code);
    this.setShowScanModal(false);
  };

  goToConflictingProduct = (): void => {
    const conflict = this.conflict;
    this.conflict = null;
    if (conflict) this.handleOpenEdit(conflict.product);
  };

  saveEdit = async (force: boolean): Promise<boolean> => {
    const form = this.editForm;
    if (!form || this.#saving.busy) return false;
    if (form.name.trim() === '') return false;
    if (this.editBarcodes.length === 0) {
      this.#deps.alert(this.#deps.t('refusal_product_barcode_required'));
      return false;
    }
    if (!force && this.profitPercent <= 0) {
      this.showPriceWarning = true;
      return false;
    }
    const saved = await this.#saving.run(async () => {
      try {
        return await backend().SaveProduct({
          ...productToSave(form, this.editBarcodes, this.editSnapshot),
          packs: this.editPacks,
        });
      } catch (error) {
        this.#deps.alert(refusalMessage(error, this.#deps.t));
        return null;
      }
    });
    if (!saved) return false;
    const sell = this.#sellOnSave;
    await this.#deps.loadCatalog();
    this.close();
    if (sell) this.#deps.sell(saved);
    return true;
  };

  confirmDeleteProduct = async (): Promise<void> => {
    const id = this.editForm?.id ?? 0;
    if (id === 0) return;
    try {
      await backend().DeleteProduct(id);
    } catch (error) {
      this.#deps.alert(this.#deps.t('product_delete_failed', { error: refusalMessage(error, this.#deps.t) }));
      return;
    }
    this.#deps.removeCartLine(id);
    await this.#deps.loadCatalog();
    this.close();
  };

  #runPendingAction(): void {
    const action = this.pendingAction;
    this.pendingAction = null;
    if (!action) return;
    if (action.kind === 'view') this.#deps.setView(action.view);
    else if (action.kind === 'add') this.startNewProduct();
    else this.#loadIntoEditor(action.product);
  }

  // The unsaved-changes prompt: its cross keeps the form and forgets the action.
  dismissUnsaved = (): void => {
    this.showUnsavedModal = false;
    this.pendingAction = null;
  };

  discardAndContinue = (): void => {
    this.showUnsavedModal = false;
    this.close();
    this.#runPendingAction();
  };

  saveAndContinue = async (): Promise<void> => {
    this.showUnsavedModal = false;
    if (await this.saveEdit(false)) this.#runPendingAction();
  };

  // The price warning: cancel keeps any pending action for a later save.
  cancelPriceWarning = (): void => {
    this.showPriceWarning = false;
  };

  confirmPriceWarning = async (): Promise<void> => {
    this.showPriceWarning = false;
    if ((await this.saveEdit(true)) && this.pendingAction) this.#runPendingAction();
  };

  // A fresh catalogue replaces an open stored product, dropping edits not yet saved.
  catalogLoaded = (products: readonly Product[]): void => {
    const id = this.editForm?.id ?? 0;
    if (id === 0) return;
    const fresh = products.find((product) => product.id === id);
    if (fresh) this.#loadIntoEditor(fresh);
  };
}

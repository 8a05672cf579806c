// The page's root state: it owns one object per concern and the operations that span
// several of them. The root component creates it once and hands its parts to the views.

import { backend } from '../lib/api';
import { refusalMessage } from '../lib/refusals';
import { menuActions, menuEntries, menuPosition, type MenuAction, type MenuTarget } from '../lib/contextMenu';
import type { KeyContext } from '../lib/keys';
import type { CartStore } from '../lib/savedCart';
import { unitsOfCode } from '../lib/packs';
import { readScaleLabel } from '../lib/scaleLabel';
import type { Clock } from '../lib/scanBuffer';
import { Sounds } from '../lib/sounds';
import type { Product } from '../lib/types';
import type { View } from '../lib/views';
import { CartState } from './cart.svelte';
import { CatalogState } from './catalog.svelte';
import { ClientsState } from './clients.svelte';
import { ContextMenuState } from './contextMenu.svelte';
import { DataExportState } from './dataExport.svelte';
import { DayCloseState } from './dayClose.svelte';
import { DialogsState } from './dialogs.svelte';
import { EditorState } from './editor.svelte';
import { LabelsState } from './labels.svelte';
import { LastSaleState } from './lastSale.svelte';
import { LowStockState } from './lowStock.svelte';
import { PreferencesState } from './preferences.svelte';
import { PrintingState } from './printing.svelte';
import { ScaleLabelsState } from './scaleLabels.svelte';
import { ProductImportState } from './productImport.svelte';
import { QuickSellState } from './quickSell.svelte';
import { ScannerState } from './scanner.svelte';
import { StatisticsState } from './statistics.svelte';
import { StockState } from './stock.svelte';

export const RAIL_WIDTH = 64;

export class PageState {
  readonly prefs: PreferencesState;
  readonly catalog = new CatalogState();
  readonly clients: ClientsState;
  readonly statistics = new StatisticsState();
  readonly dayClose = new DayCloseState();
  readonly dialogs = new DialogsState();
  readonly editor: EditorState;
  readonly cart: CartState;
  readonly lastSale: LastSaleState;
  readonly scanner: ScannerState;
  readonly quickSell: QuickSellState;
  readonly menu = new ContextMenuState();
  readonly stock: StockState;
  readonly productImport: ProductImportState;
  readonly dataExport: DataExportState;
  readonly printing: PrintingState;
  readonly scaleLabels = new ScaleLabelsState();
  readonly labels: LabelsState;
  readonly lowStock = new LowStockState({ products: () => this.catalog.products });
  readonly sounds: Sounds;

  view = $state<View>('cart');
  railWidth = $state(0);
  version = $state('');

  constructor(store: CartStore, clock?: Clock) {
    const alert = (text: string) => window.alert(text);
    const products = () => this.catalog.products;
    this.prefs = new PreferencesState(store);
    this.sounds = new Sounds(() => this.prefs.soundsOn);
    this.clients = new ClientsState({ t: this.prefs.t, alert });
    this.printing = new PrintingState({
      t: this.prefs.t,
      lang: () => this.prefs.currentLang,
      clientName: (id) => this.clients.list.find((c) => c.id === id)?.name ?? '',
    });
    this.lastSale = new LastSaleState({
      t: this.prefs.t,
      now: () => Date.now(),
      loadCatalog: this.loadCatalog,
      clientCharged: this.clients.charged,
      alert,
    });
    this.cart = new CartState({
      products,
      t: this.prefs.t,
      loadCatalog: this.loadCatalog,
      loadProducts: this.loadProducts,
      clientCharged: this.clients.charged,
      alert,
      sold: ({ saleId, total, clientId, number, items, paid }) => {
        this.sounds.play('sold');
        this.lastSale.record({ saleId, total, clientId });
        this.printing.sold({ number, clientId, items, paid });
      },
      store,
      createClient: this.clients.create,
    });
    this.scanner = new ScannerState({ clock, refused: () => this.sounds.play('refused') });
    this.quickSell = new QuickSellState({
      products,
      reorder: this.catalog.reorderQuickSell,
      storedWidth: this.prefs.quickSellWidth,
      storeWidth: (width) => this.prefs.setQuickSellWidth(width),
    });
    this.stock = new StockState({
      t: this.prefs.t,
      product: (id) => this.catalog.products.find((p) => p.id === id),
      cartQuantity: (key) => this.cart.shownLine(key)?.quantity,
      reduceCartLine: this.cart.reduce,
      loadCatalog: this.loadCatalog,
      alert,
    });
    this.editor = new EditorState({
      t: this.prefs.t,
      loadCatalog: this.loadCatalog,
      setView: (view) => (this.view = view),
      // The whole line goes, whatever its quantity, and with it the selection.
      removeCartLine: this.cart.removeProduct,
      acceptBarcode: this.scanner.accept,
      alert,
      sell: (product) => {
        this.view = 'cart';
        this.cart.add(product, 1);
      },
    });
    this.productImport = new ProductImportState({
      t: this.prefs.t,
      loadProducts: this.loadProducts,
      productsRemoved: this.productsGone,
    });
    this.dataExport = new DataExportState({
      t: this.prefs.t,
      rightToLeft: () => this.prefs.currentLang === 'ar',
      products,
      sales: this.statistics.allRows,
      lowStock: () => this.lowStock.lines,
    });
    this.labels = new LabelsState({
      t: this.prefs.t,
      receiptPrinterChosen: () => this.printing.settings.receipt_printer !== '',
      printLabels: this.printing.printLabels,
    });
  }

  get t() {
    return this.prefs.t;
  }

  toggleRail = (): void => {
    this.railWidth = this.railWidth === 0 ? RAIL_WIDTH : 0;
  };

  // A switch that would lose the editor's unsaved changes waits for its prompt.
  switchView = (view: View): void => {
    if (this.editor.guardViewSwitch(view)) this.view = view;
  };

  // Every catalogue load also refreshes the product open in the editor.
  loadCatalog = async (): Promise<void> => {
    await this.catalog.loadCatalog();
    this.editor.catalogLoaded(this.catalog.products);
  };

  loadProducts = async (ids: readonly number[]): Promise<void> => {
    await this.catalog.loadProducts(ids);
    this.editor.catalogLoaded(this.catalog.products);
  };

  // Products the store no longer has: out of the catalogue, their whole cart lines with
  // them, and out of the editor if it shows one.
  productsGone = (ids: readonly number[]): void => {
    for (const id of ids) this.cart.removeProduct(id);
    this.catalog.dropProducts(ids);
    if (ids.includes(this.editor.editForm?.id ?? 0)) this.editor.close();
  };

  // The inventory's selection, deleted in one call: all or none. Then as after deleting
  // one product, the catalogue is read again.
  deleteProducts = async (ids: readonly number[]): Promise<boolean> => {
    try {
      await backend().DeleteProducts([...ids]);
    } catch (error) {
      window.alert(this.t('inventory_delete_failed', { error: refusalMessage(error, this.t) }));
      return false;
    }
    this.productsGone(ids);
    await this.loadCatalog();
    return true;
  };

  // The statistics' client badge: the client's history first, then the clients view.
  selectClientById = async (id: number): Promise<void> => {
    if (await this.clients.selectById(id)) this.view = 'clients';
  };

  // The product editor's entry points for the till and the inventory. The editor is a
  // dialog over whichever view is shown; the callers that must show the inventory set
  // the view themselves.
  handleOpenEdit = (product: Product): void => this.editor.handleOpenEdit(product);

  startNewProduct = (barcode?: string): void => this.editor.startNewProduct(barcode);

  // A product of the low-stock list opens in the editor in place of the list.
  openLowStockProduct = (product: Product): void => {
    this.lowStock.hide();
    this.handleOpenEdit(product);
  };

  // Labels for the product open in the editor: as stored, since unsaved changes are not
  // what the shelf will carry.
  printEditorLabels = (): void => {
    const id = this.editor.editForm?.id ?? 0;
    const product = this.catalog.products.find((p) => p.id === id);
    if (product) this.labels.open([product]);
  };

  // A complete code from the scanner: the product goes into the cart, or into the
  // editor when the inventory is shown at the moment the answer comes.
  lookUpBarcode = async (code: string): Promise<void> => {
    let product: Product;
    try {
      product = await backend().GetProductByBarcode(code);
    } catch {
      await this.lookUpScaleLabel(code);
      return;
    }
    if (!product?.id) return;
    this.scanner.found();
    if (this.view === 'stock') this.handleOpenEdit(product);
    else this.cart.add(product, unitsOfCode(product, code));
  };

  // A code no product has may be a label scale's: the product is found by its base
  // code; a weight label adds its weight to the product's line, a price label is a line
  // of its own at its price.
  lookUpScaleLabel = async (code: string): Promise<void> => {
    const label = readScaleLabel(code, this.scaleLabels.layouts);
    if (!label) {
      this.scanner.unknown(code);
      return;
    }
    let product: Product;
    try {
      product = await backend().GetProductByBarcode(label.baseCode);
    } catch {
      this.scanner.unknown(label.baseCode);
      return;
    }
    this.scanner.found();
    if (this.view === 'stock') {
      this.handleOpenEdit(product);
      return;
    }
    if (label.kind === 'weight') this.cart.addQuantity(product, label.value);
    else this.cart.addPriceLabel(product, label.value);
  };

  // A whole code from the scanner, or typed by hand: refused with the reason, or looked up.
  scanned = (text: string): void => {
    const code = this.scanner.accept(text);
    if (code !== null) void this.lookUpBarcode(code);
  };

  // The unknown-barcode dialog's Add: straight to the inventory, without the
  // unsaved-changes test, with a new product holding the code.
  addUnknownProduct = (): void => {
    const code = this.scanner.unknownCode;
    this.scanner.unknownCode = null;
    if (code === null) return;
    // Scanned at the till, the product is for the customer at the counter.
    const atTill = this.view === 'cart';
    this.view = 'stock';
    if (atTill) this.editor.startProductToSell(code);
    else this.startNewProduct(code);
  };

  openMenu = (event: MouseEvent, target: MenuTarget): void => {
    event.preventDefault();
    if (this.view !== 'cart' || this.dialogs.stack.isOpen) return;
    const entries = menuEntries(menuActions(target, this.cart.index, this.cart.shown.length > 0));
    const place = menuPosition(
      { x: event.clientX, y: event.clientY },
      { width: window.innerWidth, height: window.innerHeight },
      entries.length,
    );
    this.menu.target = target;
    this.menu.entries = entries;
    this.menu.x = place.x;
    this.menu.y = place.y;
    this.menu.show = true;
  };

  runMenuAction = (action: MenuAction): void => {
    const target = this.menu.target;
    this.menu.close();
    if (target.kind === 'empty') {
      if (action === 'finish_sale') this.cart.finishSale();
      else if (action === 'debt_sale') this.cart.debtSale();
      else if (action === 'custom_product') this.cart.openCustom();
      else if (action === 'shortcuts') this.dialogs.showShortcutsModal = true;
      return;
    }
    const record = this.cart.index.get(target.product.id);
    const line = target.kind === 'cart-line' ? this.cart.shownLine(target.product.key) : undefined;
    if (action === 'edit_product') this.handleOpenEdit(record ?? (target.product as Product));
    else if (action === 'add_stock' && record) this.stock.openAddStockDialog(record);
    else if (line && action === 'sell_this_product') this.cart.sellLine(line);
    else if (line && action === 'return_product') this.stock.openReturnDialog(line);
    else if (line && action === 'damage_declaration') this.stock.openDamageDialog(line);
  };

  // What the window-wide key handler reads and drives.
  keyContext(focused: () => Element | null): KeyContext {
    const cart = this.cart;
    const stack = this.dialogs.stack;
    return {
      focused,
      dialogOpen: () => stack.isOpen,
      closeTopDialog: () => stack.closeTop(),
      scan: this.scanner.buffer,
      view: () => this.view,
      switchView: this.switchView,
      openSettings: () => (this.dialogs.showSettingsModal = true),
      toggleFullscreen: () =>
        void backend()
          .ToggleFullscreen()
          .catch(() => {}),
      toggleQuickSell: this.quickSell.toggle,
      openCustomProduct: cart.openCustom,
      cartFieldDialogOpen: () => cart.quantityDialog !== null || cart.customDialog !== null,
      editorScanOpen: () => this.editor.showScanModal,
      editorBarcode: (text) => void this.editor.handleEditorBarcode(text),
      unknownBarcodeOpen: () => this.scanner.unknownCode !== null,
      hasSelection: () => cart.selectedKey !== null,
      setSelectedQuantity: cart.setSelectedFromScan,
      invalidBarcodeOpen: () => this.scanner.invalid !== null,
      dismissInvalidBarcode: this.scanner.dismissInvalid,
      scanned: this.scanned,
      openBarcodeField: this.scanner.openTyping,
      openCash: cart.openCash,
      offerUndo: this.lastSale.offer,
      finishSale: cart.finishSale,
      printOfferedReceipt: this.printing.printOffered,
      sellOnCredit: cart.debtSale,
      emptyCart: cart.askEmpty,
      deleteSelected: () => {
        if (cart.selectedKey !== null) cart.remove(cart.selectedKey);
      },
      stepSelected: (delta) => {
        if (cart.selectedKey !== null) cart.step(cart.selectedKey, delta);
      },
    };
  }

  // Start-up: the version first, then the catalogue, the clients, the printer settings,
  // the scale label layouts and the default minimum stock side by side.
  async start(): Promise<void> {
    this.version = await backend().GetVersion();
    void this.loadCatalog();
    void this.clients.load();
    void this.printing.load();
    void this.scaleLabels.load();
    void this.lowStock.load();
  }
}

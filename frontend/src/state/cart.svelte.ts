// The cart: its lines, the selection, the custom counter and the dialogs that change
// lines, and the sale itself. The rules are in lib/cart; this module keeps the state.

import { backend, refusalOf } from '../lib/api';
import * as rules from '../lib/cart';
import { cashPaid, type CashPaid } from '../lib/change';
import type { CartLine, ShownLine } from '../lib/cart';
import type { Translate } from '../lib/i18n';
import { OneAtATime } from '../lib/oneAtATime';
import type { ReceiptItem } from '../lib/receipt';
import { refusalMessage } from '../lib/refusals';
import { newSaleId, readCart, writeCart, type CartStore, type SavedCart } from '../lib/savedCart';
import type { Client, Product } from '../lib/types';

const DELETE_LOCK_MS = 300;

export type PendingAction = { kind: 'finish' } | { kind: 'debt_sale' } | { kind: 'single'; item: ShownLine };

export interface WeightDialog {
  product: Product;
  price: string;
  grams: string;
  replace: boolean;
}

// A stand-in product for a line whose product has left the catalogue copy.
function productOfLine(line: ShownLine): Product {
  const { id, name, cost_price, sell_price, is_weighable } = line;
  return {
    id,
    name,
    cost_price,
    sell_price,
    is_weighable,
    barcodes: null,
    track_stock: false,
    stock_qty: 0,
    in_quick_sell: false,
    sort_order: 0,
  };
}

// What the cart needs from the rest of the page.
export interface CartDeps {
  products(): readonly Product[];
  t: Translate;
  // The root's loads, which also refresh the product editor: the whole catalogue, or only
  // the products a sale has changed, which keeps the till quick right after a sale in a
  // catalogue of thousands.
  loadCatalog(): Promise<void>;
  loadProducts(ids: readonly number[]): Promise<void>;
  // A debt sale has changed the client's balance.
  clientCharged(clientId: number): Promise<void>;
  alert(text: string): void;
  // A sale went through: the cashier hears it, may take it back for a while, and gets
  // its receipt. `number` is the stored sale's id.
  // `paid` is the cash handed over for it and the change, when the cashier typed them.
  sold(sale: {
    saleId: string;
    total: number;
    clientId: number;
    number: number;
    items: ReceiptItem[];
    paid: CashPaid | null;
  }): void;
  // Where the open cart is kept between runs of the page.
  store: CartStore;
  // A client made from the debt sale's picker; null when it could not be made.
  createClient(name: string): Promise<Client | null>;
}

export class CartState {
  lines = $state<CartLine[]>([]);
  // The selected line's key (lib/cart's lineKey).
  selectedKey = $state<string | null>(null);
  customCounter = $state(0);

  quantityDialog = $state<{ key: string; name: string; text: string } | null>(null);
  weightDialog = $state<WeightDialog | null>(null);
  customDialog = $state<{ price: string } | null>(null);
  stockWarning = $state<{ lines: ShownLine[] } | null>(null);
  pendingAction = $state.raw<PendingAction | null>(null);
  clientPicker = $state<{ clientId: number; search: string } | null>(null);
  // The id the backend will know this cart's sale by; a new one after each sale.
  saleId = $state(newSaleId());
  // A cart kept from the last run, offered back until the cashier answers.
  offered = $state.raw<SavedCart | null>(null);
  #sending = $state(false);
  // The lines of a kept cart restored while its sale was on its way: perhaps sold already.
  #perhapsSold: CartLine[] | null = null;
  // The cash the client handed over, as typed; null while its field is closed.
  cash = $state<string | null>(null);
  // The last cash sale's cash and change, shown until the next line comes in: the
  // cashier counts the change out after the sale has gone through.
  paid = $state.raw<CashPaid | null>(null);
  // Emptying a cart of several lines waits for the cashier's yes.
  emptying = $state(false);

  readonly #deps: CartDeps;
  #deleteLockedUntil = 0;
  // One sale call at a time: a second request while one is on its way would send the
  // same lines again.
  readonly #sale = new OneAtATime();

  readonly index: rules.CatalogIndex;
  readonly shown: ShownLine[];
  readonly total: number;

  constructor(deps: CartDeps) {
    this.#deps = deps;
    this.offered = readCart(deps.store);
    this.index = $derived(rules.indexCatalog(deps.products()));
    this.shown = $derived(rules.showLines(this.lines, this.index));
    this.total = $derived(rules.total(this.shown));
  }

  // Writes the open cart to the store; run on every change. While a kept cart waits
  // for an answer, it stays as it is.
  keep = (): void => {
    const cart = { saleId: this.saleId, lines: $state.snapshot(this.lines), counter: this.customCounter };
    if (this.offered) return;
    writeCart(this.#deps.store, { ...cart, sending: this.#sending });
  };

  // The kept cart comes back with its sale id, so that it is still the same sale.
  restoreOffered = (): void => {
    const offered = this.offered;
    if (!offered) return;
    this.lines = offered.lines;
    this.customCounter = offered.counter;
    this.saleId = offered.saleId;
    this.#perhapsSold = offered.sending ? offered.lines : null;
    this.selectedKey = null;
    this.offered = null;
    this.paid = null;
  };

  discardOffered = (): void => {
    this.offered = null;
  };

  shownLine(key: string): ShownLine | undefined {
    return this.shown.find((l) => l.key === key);
  }

  select = (key: string): void => {
    this.selectedKey = key;
  };

  // A line came in: it is selected, and the last sale's change has been counted out.
  #added(key: string): void {
    this.selectedKey = key;
    this.paid = null;
  }

  // A pack's scan brings its count of units; a piece sold by weight asks for the weight.
  add = (product: Product, units = 1): void => {
    if (product.is_weighable && units === 1) {
      this.weightDialog = { product, price: '', grams: '', replace: false };
      return;
    }
    this.lines = rules.addPiece(this.lines, product, units);
    this.#added(rules.lineKey(product));
  };

  // A quantity read from a scale's weight label, in kilograms, added to the product's line.
  addQuantity = (product: Product, quantity: number): void => {
    this.lines = rules.addWeight(this.lines, product, quantity, false);
    this.#added(rules.lineKey(product));
  };

  // A scale's price label: a line of its own at the printed price.
  addPriceLabel = (product: Product, price: number): void => {
    this.lines = rules.addPriceLabel(this.lines, product, price);
    this.#added(rules.lineKey(this.lines[0]!));
  };

  openWeightFor = (line: ShownLine): void => {
    const product = this.index.get(line.id) ?? productOfLine(line);
    this.weightDialog = {
      product,
      grams: String(Math.round(line.quantity * 1000)),
      price: (line.quantity * product.sell_price).toFixed(2),
      replace: true,
    };
  };

  confirmWeight = (): void => {
    const dialog = this.weightDialog;
    if (!dialog) return;
    const kilograms = rules.kilogramsFromGrams(dialog.grams);
    if (kilograms === null) return;
    this.lines = rules.addWeight(this.lines, dialog.product, kilograms, dialog.replace);
    this.#added(rules.lineKey(dialog.product));
    this.weightDialog = null;
  };

  openQuantityFor = (line: ShownLine): void => {
    this.quantityDialog = { key: line.key, name: line.name, text: String(line.quantity) };
  };

  // The quantity button: the weight dialog for goods sold by weight. A price label's
  // quantity is the label's.
  openQuantityEditor = (line: ShownLine): void => {
    if (line.byLabel) return;
    if (line.is_weighable) this.openWeightFor(line);
    else this.openQuantityFor(line);
  };

  confirmQuantity = (): void => {
    const dialog = this.quantityDialog;
    if (!dialog) return;
    this.lines = rules.setQuantity(this.lines, dialog.key, rules.wholeQuantity(dialog.text));
    this.quantityDialog = null;
  };

  openCustom = (): void => {
    this.customDialog = { price: '' };
  };

  confirmCustom = (): void => {
    const price = this.customDialog ? rules.positivePrice(this.customDialog.price) : null;
    if (price === null) return;
    const added = rules.addCustom(this.lines, this.customCounter, this.#deps.t('custom_product'), price);
    this.lines = added.lines;
    this.customCounter = added.counter;
    this.#added(rules.lineKey(added.lines[0]!));
    this.customDialog = null;
  };

  // +1 or -1 on a line; a price label's line keeps the label's quantity and amount.
  step = (key: string, delta: 1 | -1): void => {
    const line = this.shownLine(key);
    if (!line || line.byLabel) return;
    this.lines = rules.setQuantity(
      this.lines,
      key,
      rules.stepQuantity(line.quantity, delta, line.is_weighable),
    );
  };

  // A short number ended by Enter sets the selected line's quantity.
  setSelectedFromScan = (text: string): void => {
    const line = this.selectedKey === null ? undefined : this.shownLine(this.selectedKey);
    if (!line) return;
    const quantity = rules.quantityFromScan(text, line.is_weighable);
    if (quantity !== null) this.lines = rules.setQuantity(this.lines, line.key, quantity);
  };

  remove = (key: string, now = Date.now()): void => {
    if (now < this.#deleteLockedUntil) return;
    this.#deleteLockedUntil = now + DELETE_LOCK_MS;
    const result = rules.removeLine(this.lines, this.customCounter, key);
    this.lines = result.lines;
    this.customCounter = result.counter;
    if (this.selectedKey === key) this.selectedKey = null;
  };

  // A damage or a return takes the quantity off the line it was declared from.
  reduce = (key: string, quantity: number): void => {
    this.lines = rules.reduceLine(this.lines, key, quantity);
    this.#keepSelection();
  };

  // A product deleted from the catalogue leaves the cart, every line of it.
  removeProduct = (id: number): void => {
    this.lines = rules.removeProduct(this.lines, id);
    this.#keepSelection();
  };

  #keepSelection(): void {
    if (!this.shown.some((l) => l.key === this.selectedKey)) this.selectedKey = null;
  }

  // The cart's one action for an abandoned sale: a single line goes at once, more wait
  // for a yes. The emptied cart is a new sale, with an id of its own.
  askEmpty = (): void => {
    if (this.lines.length > 1) this.emptying = true;
    else if (this.lines.length === 1) this.#empty();
  };

  confirmEmpty = (): void => {
    if (!this.emptying) return;
    this.emptying = false;
    this.#empty();
  };

  cancelEmpty = (): void => {
    this.emptying = false;
  };

  #empty(): void {
    this.lines = [];
    this.customCounter = 0;
    this.selectedKey = null;
    this.cash = null;
    this.#perhapsSold = null;
    this.saleId = newSaleId();
  }

  finishSale = (): void => {
    if (this.#sale.busy || this.shown.length === 0) return;
    if (this.#warnIfShort(this.shown, { kind: 'finish' })) return;
    void this.processSale(0);
  };

  debtSale = (): void => {
    if (this.#sale.busy || this.shown.length === 0) return;
    if (this.#warnIfShort(this.shown, { kind: 'debt_sale' })) return;
    this.clientPicker = { clientId: 0, search: '' };
  };

  sellLine = (line: ShownLine): void => {
    if (this.#sale.busy) return;
    if (this.#warnIfShort([line], { kind: 'single', item: line })) return;
    void this.#sellOne(line);
  };

  #warnIfShort(lines: ShownLine[], action: PendingAction): boolean {
    const short = rules.shortLines(lines, this.index);
    if (short.length === 0) return false;
    this.stockWarning = { lines: short };
    this.pendingAction = action;
    return true;
  }

  confirmStockWarning = (): void => {
    const action = this.pendingAction;
    this.stockWarning = null;
    if (!action) return;
    if (action.kind === 'debt_sale') {
      this.clientPicker = { clientId: 0, search: '' };
      return;
    }
    this.pendingAction = null;
    if (action.kind === 'finish') void this.processSale(0);
    else void this.#sellOne(action.item);
  };

  cancelStockWarning = (): void => {
    this.stockWarning = null;
    this.pendingAction = null;
  };

  // The cash field on the total, for the change to give; a sale never waits for it.
  openCash = (): void => {
    if (this.shown.length > 0) this.cash ??= '';
  };

  closeCash = (): void => {
    this.cash = null;
  };

  // The picker's search becomes a new client, chosen at once.
  createClient = async (name: string): Promise<void> => {
    const client = await this.#deps.createClient(name);
    if (client && this.clientPicker) this.clientPicker.clientId = client.id;
  };

  confirmClient = (): void => {
    const clientId = this.clientPicker?.clientId ?? 0;
    if (clientId === 0) return;
    this.clientPicker = null;
    this.pendingAction = null;
    void this.processSale(clientId);
  };

  async processSale(clientId: number): Promise<void> {
    if (this.#sale.busy || this.shown.length === 0) return;
    const lines = this.shown;
    const items = rules.toSaleItems(lines);
    const paid = clientId > 0 ? null : cashPaid(this.cash, rules.total(lines));
    // Written at once, not at the next effect: the window may go any moment now.
    this.#sending = true;
    this.keep();
    const sold = await this.#send(lines, clientId, this.saleId, paid);
    this.#sending = false;
    if (sold === 'recorded_before') {
      this.#takeOffWhatWasSold('kept_cart_was_sold');
      return;
    }
    if (sold === 'recorded_other_client') {
      // These very lines went through before, paid another way: they are sold, and no
      // debt was written for this call.
      this.#takeOffWhatWasSold('sale_was_recorded_otherwise', lines);
      return;
    }
    if (!sold) {
      this.keep();
      return;
    }
    this.#perhapsSold = null;
    this.saleId = newSaleId();
    this.cash = null;
    this.paid = paid;
    const left = rules.afterSale(this.lines, lines);
    this.lines = left.lines;
    this.customCounter = left.counter;
    this.selectedKey = null;
    this.keep();
    await this.#deps.loadProducts(rules.soldProductIds(items));
    if (clientId > 0) await this.#deps.clientCharged(clientId);
  }

  // The restored cart's sale had gone through and the cart was changed since: the lines
  // it sold come off, the rest stays to be sold as a new sale.
  #takeOffWhatWasSold(
    message: 'kept_cart_was_sold' | 'sale_was_recorded_otherwise',
    sold: readonly Pick<CartLine, 'id' | 'priceLabel' | 'quantity'>[] = this.#perhapsSold ?? [],
  ): void {
    const left = rules.afterSale(
      this.lines,
      sold.map((l) => ({ key: rules.lineKey(l), quantity: l.quantity })),
    );
    this.lines = left.lines;
    this.customCounter = left.counter;
    this.selectedKey = null;
    this.#perhapsSold = null;
    this.saleId = newSaleId();
    this.keep();
    this.#deps.alert(this.#deps.t(message));
    void this.#deps.loadCatalog();
  }

  async #sellOne(line: ShownLine): Promise<void> {
    // One line sold on its own is a sale of its own, not the cart's.
    if ((await this.#send([line], 0, newSaleId(), null)) !== true) return;
    this.paid = null;
    this.reduce(line.key, line.quantity);
    await this.#deps.loadProducts(rules.soldProductIds([{ product_id: line.id }]));
  }

  // Sends one sale; false when it failed or another was still on its way. The id makes a
  // sale sent again (its reply lost, or the kept cart offered back after a restart) a
  // repeat that the backend answers without recording it twice; 'recorded_before' when
  // that id was sold with other lines, which only a restored cart changed since can be.
  async #send(
    lines: readonly ShownLine[],
    clientId: number,
    saleId: string,
    paid: CashPaid | null,
  ): Promise<boolean | 'recorded_before' | 'recorded_other_client'> {
    const items = rules.toSaleItems(lines);
    const sold = await this.#sale.run(async () => {
      try {
        const number = await backend().ProcessSale(items, clientId, saleId);
        const receiptItems = items.map((item, i) => ({ ...item, weighable: lines[i]!.is_weighable }));
        this.#deps.sold({ saleId, total: rules.total(items), clientId, number, items: receiptItems, paid });
        return true;
      } catch (error) {
        // The sale's id was already sold with other lines, or with these lines for another
        // client (or as cash).
        const { code } = refusalOf(error);
        if (code === 'sale_recorded_other_lines' && this.#perhapsSold) return 'recorded_before' as const;
        if (code === 'sale_recorded_other_client') return 'recorded_other_client' as const;
        this.#deps.alert(this.#deps.t('sale_failed', { error: refusalMessage(error, this.#deps.t) }));
        return false;
      }
    });
    return sold ?? false;
  }
}

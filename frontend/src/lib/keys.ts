// The window-wide key handler: each rule is tried in order and the first that matches
// decides. Shortcuts come first, then text fields, then the scanner's Enter and the
// till's keys, and last the scan buffer.

import { isQuantityText } from './cart';
import type { ScanBuffer } from './scanBuffer';
import { nextView, views, type View } from './views';

export interface KeyContext {
  view(): View;
  dialogOpen(): boolean;
  switchView(view: View): void;
  openSettings(): void;
  toggleFullscreen(): void;
  // Runs the topmost dialog's close.
  closeTopDialog(): void;
  focused(): Element | null;
  scan: ScanBuffer;

  toggleQuickSell(): void;
  openCustomProduct(): void;
  // The field for typing a code whose label cannot be scanned.
  openBarcodeField(): void;
  // The field for the cash handed over, which shows the change to give.
  openCash(): void;
  // Asks whether to take back the last sale, while it may still be.
  offerUndo(): void;
  // Prints the receipt offered after the last sale, if one is.
  printOfferedReceipt(): void;
  // Sells the cart on credit: the client picker first.
  sellOnCredit(): void;
  // Empties the cart, asking first when it has several lines.
  emptyCart(): void;
  // The set-quantity or the custom-product dialog is open.
  cartFieldDialogOpen(): boolean;
  editorScanOpen(): boolean;
  editorBarcode(text: string): void;
  unknownBarcodeOpen(): boolean;
  invalidBarcodeOpen(): boolean;
  dismissInvalidBarcode(): void;
  hasSelection(): boolean;
  setSelectedQuantity(text: string): void;
  // A complete text from the scanner or typed by hand: looked up, or refused with why.
  scanned(text: string): void;
  finishSale(): void;
  deleteSelected(): void;
  stepSelected(delta: 1 | -1): void;
}

type Rule = (e: KeyboardEvent, ctx: KeyContext) => boolean;

// By the typed digit or by the physical digit key: on a French (AZERTY) layout the
// digit row types & é " ' unless Shift is held.
function viewNumber(e: KeyboardEvent): number {
  const digit = /^[1-4]$/.test(e.key) ? e.key : /^Digit[1-4]$/.exec(e.code)?.[0].slice(5);
  return digit ? Number(digit) : 0;
}

// The digit of a digit-row or keypad key, read from the physical key: a scanner set to
// the US layout in front of an AZERTY keyboard types & é " ' ( - è _ ç à on it.
export function physicalDigit(e: KeyboardEvent): string | null {
  const match = /^(?:Digit|Numpad)(\d)$/.exec(e.code);
  return match ? match[1] : null;
}

// The one character that the press types into the scan buffer, if it types one.
export function typedCharacter(e: KeyboardEvent): string | null {
  if ([...e.key].length !== 1) return null;
  if (!e.ctrlKey && !e.metaKey) return physicalDigit(e) ?? e.key;
  return e.key;
}

const switchByNumber: Rule = (e, ctx) => {
  const number = viewNumber(e);
  if (!e.ctrlKey || !number) return false;
  e.preventDefault();
  ctx.switchView(views[number - 1]);
  return true;
};

const openSettings: Rule = (e, ctx) => {
  if (!e.ctrlKey || e.key !== ',') return false;
  e.preventDefault();
  ctx.openSettings();
  return true;
};

const toggleQuickSell: Rule = (e, ctx) => {
  if (!e.ctrlKey || e.key.toLowerCase() !== 'l') return false;
  if (ctx.view() === 'cart') {
    e.preventDefault();
    ctx.toggleQuickSell();
  }
  return true;
};

// Ctrl + Tab cycles the views; Tab alone never moves the focus.
const tab: Rule = (e, ctx) => {
  if (e.key !== 'Tab') return false;
  e.preventDefault();
  if (e.ctrlKey) ctx.switchView(nextView(ctx.view(), e.shiftKey));
  return true;
};

const escape: Rule = (e, ctx) => {
  if (e.key !== 'Escape' || !ctx.dialogOpen()) return false;
  e.preventDefault();
  e.stopPropagation();
  ctx.closeTopDialog();
  return true;
};

const fullscreen: Rule = (e, ctx) => {
  if (e.key !== 'F11') return false;
  e.preventDefault();
  ctx.toggleFullscreen();
  return true;
};

const customProduct: Rule = (e, ctx) => {
  if (e.key !== 'F1') return false;
  e.preventDefault();
  if (ctx.view() === 'cart' && !ctx.dialogOpen()) ctx.openCustomProduct();
  return true;
};

const barcodeField: Rule = (e, ctx) => {
  if (e.key !== 'F2') return false;
  e.preventDefault();
  if (ctx.view() === 'cart' && !ctx.dialogOpen()) ctx.openBarcodeField();
  return true;
};

const cashField: Rule = (e, ctx) => {
  if (e.key !== 'F3') return false;
  e.preventDefault();
  if (ctx.view() === 'cart' && !ctx.dialogOpen()) ctx.openCash();
  return true;
};

const offeredReceipt: Rule = (e, ctx) => {
  if (e.key !== 'F4') return false;
  e.preventDefault();
  if (ctx.view() === 'cart' && !ctx.dialogOpen()) ctx.printOfferedReceipt();
  return true;
};

const creditSale: Rule = (e, ctx) => {
  if (e.key !== 'F7') return false;
  e.preventDefault();
  if (ctx.view() === 'cart' && !ctx.dialogOpen()) ctx.sellOnCredit();
  return true;
};

const emptyCart: Rule = (e, ctx) => {
  if (e.key !== 'F9') return false;
  e.preventDefault();
  if (ctx.view() === 'cart' && !ctx.dialogOpen()) ctx.emptyCart();
  return true;
};

const cartFieldDialog: Rule = (_e, ctx) => ctx.cartFieldDialogOpen();

// A field marked data-scan-field (the quick-sell search) also takes scans: a run typed at
// scanner speed and ended by Enter is a code, and what the run typed into the field is
// taken out again. Slower typing stays in the field as it is.
const MODIFIERS = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock'];

const scanIntoField: Rule = (e, ctx) => {
  const field = ctx.focused();
  if (field === null || !(field instanceof HTMLInputElement) || field.dataset.scanField === undefined) {
    return false;
  }
  if (e.key === 'Enter') {
    const code = ctx.scan.takeBurst(e.timeStamp);
    ctx.scan.empty();
    if (code === null) return true;
    e.preventDefault();
    const end = field.selectionStart ?? field.value.length;
    const start = Math.max(0, end - code.length);
    field.value = field.value.slice(0, start) + field.value.slice(end);
    field.setSelectionRange(start, start);
    field.dispatchEvent(new Event('input', { bubbles: true }));
    ctx.scanned(code);
    return true;
  }
  const char = e.ctrlKey || e.metaKey || e.altKey ? null : typedCharacter(e);
  if (char !== null) ctx.scan.collectFull(char, e.timeStamp);
  else if (!MODIFIERS.includes(e.key)) ctx.scan.empty();
  return false;
};

// Text fields keep what is typed, except that +, = and - step a number field.
const textField: Rule = (e, ctx) => {
  const field = ctx.focused();
  if (field === null) return false;
  if (field instanceof HTMLTextAreaElement) return true;
  if (!(field instanceof HTMLInputElement)) return false;
  if (field.type === 'number' && ['+', '=', '-'].includes(e.key)) {
    e.preventDefault();
    const current = Number.parseFloat(field.value);
    let next = (Number.isFinite(current) ? current : 0) + (e.key === '-' ? -1 : 1);
    const min = Number.parseFloat(field.min);
    if (field.min !== '' && Number.isFinite(min)) next = Math.max(min, next);
    field.value = String(next);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }
  return true;
};

// Ctrl + Z by the letter the key types (Z sits elsewhere on AZERTY); inside a text field
// it stays the field's own undo, which the rule before this one leaves to the field.
const undoSale: Rule = (e, ctx) => {
  if (!e.ctrlKey || e.key.toLowerCase() !== 'z') return false;
  e.preventDefault();
  if (ctx.view() === 'cart' && !ctx.dialogOpen()) ctx.offerUndo();
  return true;
};

const enter: Rule = (e, ctx) => {
  if (e.key !== 'Enter') return false;
  e.preventDefault();
  const text = ctx.scan.take();
  ctx.scan.empty();
  if (text === '' && ctx.invalidBarcodeOpen()) {
    ctx.dismissInvalidBarcode();
    return true;
  }
  if (ctx.editorScanOpen()) {
    if (text !== '') ctx.editorBarcode(text);
    return true;
  }
  const view = ctx.view();
  if (view === 'cart' && ctx.hasSelection() && isQuantityText(text)) {
    // A quantity typed behind a dialog is not the dialog's to take.
    if (ctx.dialogOpen()) return true;
    ctx.setSelectedQuantity(text);
    return true;
  }
  if (text === '' || (view !== 'cart' && view !== 'stock')) return true;
  ctx.scanned(text);
  return true;
};

const unknownBarcodeOpen: Rule = (e, ctx) => {
  if (!ctx.unknownBarcodeOpen()) return false;
  const char = typedCharacter(e);
  if (char !== null) ctx.scan.collectSimple(char, e.timeStamp);
  return true;
};

// While a dialog is open, the till's own keys leave the cart alone: a Space pressed out
// of habit behind "Invalid Barcode" must not finish the sale underneath. A key pressed on
// the dialog's own buttons keeps its default (Space presses the focused button); the 6
// that AZERTY types as - still goes to the scan buffer, so a scan can replace the dialog.
const TILL_KEYS = [' ', 'Delete', 'Backspace', '+', '=', '-'];

const dialogHoldsTillKeys: Rule = (e, ctx) => {
  if (!ctx.dialogOpen() || !TILL_KEYS.includes(e.key)) return false;
  if (e.key === '-' && e.code === 'Digit6') ctx.scan.collectFull('6', e.timeStamp);
  if (!ctx.focused()?.closest('.modal-overlay')) e.preventDefault();
  return true;
};

const space: Rule = (e, ctx) => {
  if (e.key !== ' ') return false;
  e.preventDefault();
  if (ctx.view() === 'cart') ctx.finishSale();
  return true;
};

const deleteLine: Rule = (e, ctx) => {
  if (e.key !== 'Delete' && e.key !== 'Backspace') return false;
  if (ctx.view() === 'cart' && ctx.hasSelection()) {
    e.preventDefault();
    ctx.deleteSelected();
  }
  return true;
};

function stepSelected(ctx: KeyContext, delta: 1 | -1): void {
  if (ctx.view() === 'cart' && ctx.hasSelection()) ctx.stepSelected(delta);
}

// On AZERTY the key - is also the unshifted 6, which is how a scanner set to the US
// layout types the 6 of every code starting 613. Within a run it is that digit; alone it
// is taken as a digit until HOLD_MS pass without a next key, and then steps the line.
const quantityStep: Rule = (e, ctx) => {
  if (!['+', '=', '-'].includes(e.key)) return false;
  e.preventDefault();
  if (e.key === '-' && e.code === 'Digit6') {
    const wasRunning = ctx.scan.inRun(e.timeStamp);
    ctx.scan.collectFull('6', e.timeStamp);
    if (!wasRunning) ctx.scan.hold(() => stepSelected(ctx, -1));
    return true;
  }
  stepSelected(ctx, e.key === '-' ? -1 : 1);
  return true;
};

const collect: Rule = (e, ctx) => {
  const char = typedCharacter(e);
  if (char === null) return false;
  ctx.scan.collectFull(char, e.timeStamp);
  return true;
};

const rules: Rule[] = [
  switchByNumber,
  openSettings,
  toggleQuickSell,
  tab,
  escape,
  fullscreen,
  customProduct,
  barcodeField,
  cashField,
  offeredReceipt,
  creditSale,
  emptyCart,
  cartFieldDialog,
  scanIntoField,
  textField,
  undoSale,
  enter,
  unknownBarcodeOpen,
  dialogHoldsTillKeys,
  space,
  deleteLine,
  quantityStep,
  collect,
];

export function handleKey(e: KeyboardEvent, ctx: KeyContext): void {
  // Any key after a held one means the held one belonged to a scan.
  ctx.scan.release();
  for (const rule of rules) {
    if (rule(e, ctx)) return;
  }
}

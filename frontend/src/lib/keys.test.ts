import { describe, expect, it } from 'vitest';
import { handleKey, type KeyContext } from './keys';
import { ScanBuffer } from './scanBuffer';
import { TestClock } from './testClock';
import type { View } from './views';

interface Harness {
  clock: TestClock;
  calls: string[];
  press(key: string, code?: string, mods?: { ctrlKey?: boolean; shiftKey?: boolean }): boolean;
  type(keys: [string, string][] | string, gap: number): void;
}

// The handler against a recording context; `press` answers whether the default was prevented.
function harness(
  state: {
    view?: View;
    selected?: boolean;
    unknownOpen?: boolean;
    invalidOpen?: boolean;
    dialogOpen?: boolean;
  } = {},
): Harness {
  const clock = new TestClock();
  const calls: string[] = [];
  const record = (name: string) => (arg?: unknown) =>
    void calls.push(arg === undefined ? name : `${name} ${arg}`);
  const ctx: KeyContext = {
    view: () => state.view ?? 'cart',
    dialogOpen: () => (state.dialogOpen || state.unknownOpen || state.invalidOpen) ?? false,
    switchView: record('view'),
    openSettings: record('settings'),
    toggleFullscreen: record('fullscreen'),
    closeTopDialog: record('close'),
    focused: () => null,
    scan: new ScanBuffer(clock),
    toggleQuickSell: record('quick-sell'),
    openCustomProduct: record('custom'),
    openBarcodeField: record('barcode-field'),
    openCash: record('cash'),
    offerUndo: record('undo'),
    printOfferedReceipt: record('receipt'),
    sellOnCredit: record('credit'),
    emptyCart: record('empty'),
    cartFieldDialogOpen: () => false,
    editorScanOpen: () => false,
    editorBarcode: record('editor'),
    unknownBarcodeOpen: () => state.unknownOpen ?? false,
    hasSelection: () => state.selected ?? false,
    setSelectedQuantity: record('quantity'),
    invalidBarcodeOpen: () => state.invalidOpen ?? false,
    dismissInvalidBarcode: record('dismiss'),
    scanned: record('scan'),
    finishSale: record('finish'),
    deleteSelected: record('delete'),
    stepSelected: record('step'),
  };
  const press: Harness['press'] = (key, code = '', mods = {}) => {
    let prevented = false;
    const event = {
      key,
      code,
      ctrlKey: false,
      shiftKey: false,
      metaKey: false,
      altKey: false,
      ...mods,
      timeStamp: clock.time,
      preventDefault: () => (prevented = true),
      stopPropagation: () => {},
    } as unknown as KeyboardEvent;
    handleKey(event, ctx);
    return prevented;
  };
  return {
    clock,
    calls,
    press,
    type(keys, gap) {
      const list = typeof keys === 'string' ? [...keys].map((k) => [k, ''] as [string, string]) : keys;
      for (const [key, code] of list) {
        clock.advance(gap);
        press(key, code);
      }
    },
  };
}

// What a scanner set to the US layout types on an AZERTY machine, digit by digit.
const AZERTY_ROW = ['à', '&', 'é', '"', "'", '(', '-', 'è', '_', 'ç'];
const azerty = (digits: string): [string, string][] =>
  [...digits].map((d) => [AZERTY_ROW[Number(d)], `Digit${d}`]);

describe('Enter after a fast run', () => {
  it.each([
    ['6130793011632', false, 'cart', ['scan 6130793011632']],
    ['6130793011632', false, 'stock', ['scan 6130793011632']],
    ['6130793011632', false, 'clients', []],
    ['3', true, 'cart', ['quantity 3']],
    ['2.5', true, 'cart', ['quantity 2.5']],
    ['1234567', true, 'cart', ['quantity 1234567']],
    ['12345678', true, 'cart', ['scan 12345678']],
    ['3', false, 'cart', ['scan 3']],
    ['3', true, 'stock', ['scan 3']],
  ] as const)('%s (selection %s) in %s', (text, selected, view, calls) => {
    const h = harness({ view, selected });
    h.type(text, 10);
    h.clock.advance(10);
    h.press('Enter');
    expect(h.calls).toEqual(calls);
  });

  it('dismisses the invalid-barcode dialog on a bare Enter, and scans through it', () => {
    const h = harness({ invalidOpen: true });
    h.clock.advance(500);
    h.press('Enter');
    h.type('6130793011632', 10);
    h.clock.advance(10);
    h.press('Enter');
    expect(h.calls).toEqual(['dismiss', 'scan 6130793011632']);
  });

  it('finds nothing after hand typing at 200 ms a key', () => {
    const h = harness();
    h.type('6130793011632', 200);
    h.clock.advance(200);
    h.press('Enter');
    expect(h.calls).toEqual([]);
  });
});

describe('AZERTY', () => {
  it('takes a US-layout scanner on the digit row as digits, the 6 included', () => {
    const h = harness({ selected: true });
    h.type(azerty('6130793011632'), 10);
    h.clock.advance(10);
    h.press('Enter');
    h.clock.advance(200);
    expect(h.calls).toEqual(['scan 6130793011632']);
  });

  it('takes keypad digits as digits', () => {
    const h = harness();
    h.type(
      [...'6130793011632'].map((d) => [d, `Numpad${d}`]),
      5,
    );
    h.press('Enter');
    expect(h.calls).toEqual(['scan 6130793011632']);
  });

  it('steps the selected line down on - alone, once no other key follows', () => {
    const h = harness({ selected: true });
    expect(h.press('-', 'Digit6')).toBe(true);
    expect(h.calls).toEqual([]);
    h.clock.advance(50);
    expect(h.calls).toEqual(['step -1']);
    h.clock.advance(10);
    h.press('Enter');
    expect(h.calls).toEqual(['step -1']);
  });

  it('steps at once on the - of a US keyboard', () => {
    const h = harness({ selected: true });
    h.press('-', 'Minus');
    h.press('+', 'Equal', { shiftKey: true });
    expect(h.calls).toEqual(['step -1', 'step 1']);
  });
});

describe('shortcuts', () => {
  it.each([
    [' ', 'cart', true, ['finish']],
    [' ', 'stock', true, []],
    ['Delete', 'cart', true, ['delete']],
    ['Backspace', 'clients', false, []],
    ['=', 'cart', true, ['step 1']],
    ['F1', 'cart', true, ['custom']],
    ['F1', 'stock', true, []],
    ['F4', 'cart', true, ['receipt']],
    ['F4', 'statistics', true, []],
    ['F7', 'cart', true, ['credit']],
    ['F7', 'stock', true, []],
    ['F9', 'cart', true, ['empty']],
    ['F9', 'clients', true, []],
    ['F11', 'stock', true, ['fullscreen']],
    ['Tab', 'cart', true, []],
  ] as const)('%j in %s', (key, view, prevented, calls) => {
    const h = harness({ view, selected: true });
    expect(h.press(key)).toBe(prevented);
    expect(h.calls).toEqual(calls);
  });

  it.each([
    ['l', 'cart', ['quick-sell']],
    ['L', 'cart', ['quick-sell']],
    ['l', 'stock', []],
  ] as const)('Ctrl + %s in %s', (key, view, calls) => {
    const h = harness({ view });
    h.press(key, 'KeyL', { ctrlKey: true });
    expect(h.calls).toEqual(calls);
  });

  // Z is typed by KeyZ on QWERTY and by KeyW on AZERTY; the letter decides. A dialog
  // open, or another view, takes no undo, and the z never reaches the scan buffer.
  it.each([
    ['z', 'KeyZ', 'cart', false, ['undo']],
    ['z', 'KeyW', 'cart', false, ['undo']],
    ['Z', 'KeyZ', 'cart', false, ['undo']],
    ['z', 'KeyZ', 'stock', false, []],
    ['z', 'KeyZ', 'cart', true, []],
  ] as const)('Ctrl + %s (%s) in %s, a dialog open: %s', (key, code, view, unknownOpen, calls) => {
    const h = harness({ view, unknownOpen });
    h.press(key, code, { ctrlKey: true });
    h.press('Enter', 'Enter');
    expect(h.calls).toEqual(calls);
  });

  it('collects by the simple rule while the unknown-barcode dialog is open', () => {
    const h = harness({ unknownOpen: true, selected: true });
    h.type('613', 10);
    h.press(' ');
    h.press('Escape');
    expect(h.calls).toEqual(['close']);
  });

  // Whatever dialog is up (a refused scan, a warning, a question), the cart behind it
  // stays as it is; a scan still goes through, to replace a refused one.
  it('keeps the till keys off the cart while a dialog is open', () => {
    const h = harness({ dialogOpen: true, selected: true });
    for (const [key, code] of [
      [' ', 'Space'],
      ['Delete', 'Delete'],
      ['Backspace', 'Backspace'],
      ['+', 'Equal'],
      ['=', 'Equal'],
      ['-', 'Minus'],
      ['-', 'Digit6'],
      ['F1', 'F1'],
      ['F2', 'F2'],
      ['F3', 'F3'],
      ['F4', 'F4'],
      ['F7', 'F7'],
      ['F9', 'F9'],
    ]) {
      expect(h.press(key!, code)).toBe(true);
      h.clock.advance(500);
    }
    h.press('z', 'KeyZ', { ctrlKey: true });
    h.type('3', 10);
    h.press('Enter');
    h.clock.advance(500);
    h.type('6130793011632', 10);
    h.press('Enter');
    expect(h.calls).toEqual(['scan 6130793011632']);
  });
});

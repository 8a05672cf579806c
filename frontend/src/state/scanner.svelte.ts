// The scanner: the scan buffer and the two dialogs that a scan can raise.

import { readBarcode, type BarcodeFault } from '../lib/barcode';
import { ScanBuffer, type Clock } from '../lib/scanBuffer';

export interface InvalidScan {
  text: string;
  fault: BarcodeFault;
}

export interface ScannerDeps {
  clock?: Clock;
  // The cashier hears a refused scan even when looking at the goods.
  refused(): void;
}

export class ScannerState {
  // Read by the key handler only; nothing on screen shows it, so it is not reactive.
  readonly buffer: ScanBuffer;
  invalid = $state<InvalidScan | null>(null);
  unknownCode = $state<string | null>(null);
  // The field where a code is typed by hand, while it is open.
  typing = $state<{ text: string } | null>(null);

  readonly #deps: ScannerDeps;

  constructor(deps: ScannerDeps) {
    this.#deps = deps;
    this.buffer = new ScanBuffer(deps.clock);
  }

  // The code as the store keeps it, or null after showing why the text is refused.
  accept = (text: string): string | null => {
    const reading = readBarcode(text);
    if (reading.code !== undefined) return reading.code;
    this.refuse(text, reading.fault);
    return null;
  };

  refuse(text: string, fault: BarcodeFault): void {
    this.unknownCode = null;
    this.invalid = { text, fault };
    this.#deps.refused();
  }

  // A scanned code that no product carries.
  unknown(code: string): void {
    this.invalid = null;
    this.unknownCode = code;
    this.#deps.refused();
  }

  // A good scan clears the dialog of an earlier bad one, so that what it did shows.
  found(): void {
    this.invalid = null;
    this.unknownCode = null;
  }

  openTyping = (): void => {
    this.typing = { text: '' };
  };

  dismissInvalid = (): void => {
    this.invalid = null;
  };
}

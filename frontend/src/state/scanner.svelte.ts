// The scanner: the scan buffer and the two dialogs that a scan can raise.

import { ScanBuffer, type Clock } from '../lib/scanBuffer';

export class ScannerState {
  // Read by the key handler only; nothing on screen shows it, so it is not reactive.
  readonly buffer: ScanBuffer;
  invalidCode = $state<string | null>(null);
  unknownCode = $state<string | null>(null);

  constructor(clock?: Clock) {
    this.buffer = new ScanBuffer(clock);
  }
}

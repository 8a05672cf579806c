// The scan buffer: fast runs of characters collected between key presses, with the
// timing rules that tell a scanner from a person. Each character comes with the time
// its key was pressed (the key event's time stamp), so that a page busy for a moment
// still sees the scanner's own rhythm; the timer is handed in, so that tests can drive it.

export interface Clock {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const systemClock: Clock = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

// A character that follows the previous one later than this starts afresh; the clear
// timer empties the buffer this long after the last character.
export const KEY_GAP_MS = 100;
// Two characters closer than this are a burst; a gap longer than SLOW_GAP_MS before
// it marks where the burst began.
const BURST_MS = 50;
const SLOW_GAP_MS = 150;

const DIGITS = /^\d*$/;
// The fewest keys of a run in a text field that make a scan.
const MIN_BURST_KEYS = 6;
// How long a key that may be a command or the start of a scan waits for a next key.
export const HOLD_MS = 50;

export class ScanBuffer {
  text = '';
  times: number[] = [];
  lastKeyTime = 0;

  readonly #clock: Clock;
  #clearTimer: unknown = null;
  #held: unknown = null;

  constructor(clock: Clock = systemClock) {
    this.#clock = clock;
  }

  empty(): void {
    this.text = '';
    this.times = [];
  }

  // Used while the unknown-barcode dialog is open.
  collectSimple(char: string, now: number): void {
    if (now - this.lastKeyTime > KEY_GAP_MS) this.empty();
    this.#append(char, now);
  }

  // A slow digit after digits keeps them, so that a scan is not lost to a slow start;
  // the burst trimming then drops what came before the scan.
  collectFull(char: string, now: number): void {
    if (now - this.lastKeyTime > KEY_GAP_MS && !(/^\d$/.test(char) && DIGITS.test(this.text))) {
      this.empty();
    }
    this.#append(char, now);
    this.#trimBurst();
  }

  // Whether a run of characters is under way: the last one came within KEY_GAP_MS.
  inRun(now: number): boolean {
    return this.text !== '' && now - this.lastKeyTime <= KEY_GAP_MS;
  }

  // Enter: the collected text with blanks trimmed; the clear timer no longer runs.
  take(): string {
    this.#cancelTimer();
    return this.text.trim();
  }

  // Enter in a field where people type: the digits of the run just ended (letters typed
  // just before are the search's) if it is a
  // scan by the till's own measure (every key within KEY_GAP_MS of the one before, at
  // least MIN_BURST_KEYS of them, the Enter close behind), else null. Names are searched
  // by letters, so a run of digits ended by Enter is a code even from a fast hand. The
  // clear timer no longer runs.
  takeBurst(now: number): string | null {
    this.#cancelTimer();
    const t = this.times;
    const n = t.length;
    if (n === 0 || now - t[n - 1] > KEY_GAP_MS) return null;
    let start = n - 1;
    if (!/\d/.test(this.text[start])) return null;
    while (start > 0 && t[start] - t[start - 1] <= KEY_GAP_MS && /\d/.test(this.text[start - 1])) start--;
    return n - start >= MIN_BURST_KEYS ? this.text.slice(start) : null;
  }

  // The key just collected may instead be a command: it runs `command` unless another
  // key arrives within HOLD_MS, and then no longer counts as collected.
  hold(command: () => void): void {
    this.release();
    this.#held = this.#clock.setTimeout(() => {
      this.#held = null;
      this.empty();
      command();
    }, HOLD_MS);
  }

  // Another key came soon enough: the held key was a character after all.
  release(): void {
    if (this.#held !== null) this.#clock.clearTimeout(this.#held);
    this.#held = null;
  }

  #append(char: string, now: number): void {
    this.lastKeyTime = now;
    this.text += char;
    this.times.push(now);
    this.#cancelTimer();
    this.#clearTimer = this.#clock.setTimeout(() => {
      this.#clearTimer = null;
      this.empty();
    }, KEY_GAP_MS);
  }

  #cancelTimer(): void {
    if (this.#clearTimer !== null) this.#clock.clearTimeout(this.#clearTimer);
    this.#clearTimer = null;
  }

  #trimBurst(): void {
    const t = this.times;
    const n = t.length;
    if (n < 2 || t[n - 1] - t[n - 2] >= BURST_MS) return;
    for (let i = n - 2; i >= 1; i--) {
      if (t[i] - t[i - 1] > SLOW_GAP_MS) {
        this.text = this.text.slice(i);
        this.times = t.slice(i);
        return;
      }
    }
  }
}

// The open cart kept beside the preferences, so that closing the window, a crash or a
// power cut does not lose it. Each cart carries a sale id made here: a cart offered back
// after a restart keeps its id, so that the same sale can be recognised if it reaches
// the backend twice.

import { lineKey, showLines, total, type CartLine } from './cart';
import type { PreferenceStore } from './preferences';

export interface CartStore extends PreferenceStore {
  removeItem(key: string): void;
}

export interface SavedCart {
  saleId: string;
  lines: CartLine[];
  counter: number;
  // The sale was on its way to the backend when the cart was last written: it may
  // have been recorded before the window went.
  sending: boolean;
}

const KEY = 'openCart';

// 128 random bits as hex, unique enough for every sale a shop will ever make.
export function newSaleId(random: (bytes: Uint8Array) => void = (b) => crypto.getRandomValues(b)): string {
  const bytes = new Uint8Array(16);
  random(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

function isLine(value: unknown): value is CartLine {
  if (typeof value !== 'object' || value === null) return false;
  const line = value as Record<string, unknown>;
  return (
    Number.isInteger(line.id) &&
    typeof line.quantity === 'number' &&
    line.quantity > 0 &&
    typeof line.name === 'string' &&
    typeof line.cost_price === 'number' &&
    typeof line.sell_price === 'number' &&
    (line.priceLabel === undefined || (Number.isInteger(line.priceLabel) && (line.priceLabel as number) > 0))
  );
}

// The kept cart, or null when there is none or it cannot be read whole.
export function readCart(store: PreferenceStore): SavedCart | null {
  const text = store.getItem(KEY);
  if (!text) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const saved = value as Record<string, unknown>;
  const lines = saved.lines;
  if (typeof saved.saleId !== 'string' || saved.saleId === '') return null;
  if (!Array.isArray(lines) || lines.length === 0 || !lines.every(isLine)) return null;
  // Two lines under one key would be one line to every rule of the cart.
  if (new Set(lines.map(lineKey)).size !== lines.length) return null;
  const counter = Number.isInteger(saved.counter) ? (saved.counter as number) : 0;
  return { saleId: saved.saleId, lines, counter, sending: saved.sending === true };
}

// An empty cart leaves nothing behind.
export function writeCart(store: CartStore, cart: SavedCart): void {
  if (cart.lines.length === 0) store.removeItem(KEY);
  else store.setItem(KEY, JSON.stringify(cart));
}

export function clearCart(store: CartStore): void {
  store.removeItem(KEY);
}

// The kept cart's total at the prices it was kept with.
export function keptTotal(cart: SavedCart): number {
  return total(showLines(cart.lines, new Map()));
}

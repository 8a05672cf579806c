// Shared steps of the till's browser tests: products made through the bridge with codes
// of their own, scans typed like a scanner, and reads of the store through the bridge.

import { expect, type Page } from '@playwright/test';
import { join } from 'node:path';
import type { Product, Sale } from '../src/lib/types';
import { screenshots, uniqueCode } from './store';

type Call = (name: string, ...args: unknown[]) => Promise<unknown>;

export function call<T>(page: Page, name: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    ([n, a]) =>
      (window.go.main.App as unknown as Record<string, (...x: unknown[]) => Promise<unknown>>)[n as string](
        ...(a as unknown[]),
      ),
    [name, args] as const,
  ) as Promise<T>;
}
export type { Call };

export async function makeProduct(page: Page, fields: Partial<Product> = {}): Promise<Product> {
  const code = uniqueCode();
  const product = await call<Product>(page, 'SaveProduct', {
    id: 0,
    name: `Item ${code.slice(-5)}`,
    cost_price: 50,
    sell_price: 80,
    barcodes: [code],
    track_stock: false,
    stock_qty: 0,
    in_quick_sell: false,
    is_weighable: false,
    sort_order: 0,
    ...fields,
  });
  return product;
}

// Loads the till in English, with the catalogue copy holding everything made so far.
export async function openTill(page: Page, lang = 'en'): Promise<void> {
  await page.goto('/');
  await page.evaluate((l) => localStorage.setItem('lang', l), lang);
  await page.reload();
  await expect(page.locator('main[data-view="cart"]')).toBeVisible();
  await expect(page.locator('.skeleton-card')).toHaveCount(0);
}

// The keys that type each digit: a US keyboard, a scanner set to the US layout in front
// of an AZERTY machine (the unshifted digit row), and the numeric keypad.
const AZERTY_ROW = ['à', '&', 'é', '"', "'", '(', '-', 'è', '_', 'ç'];
export type Layout = 'us' | 'azerty' | 'numpad';

export function digitKey(digit: string, layout: Layout): { key: string; code: string } {
  if (layout === 'azerty') return { key: AZERTY_ROW[Number(digit)], code: `Digit${digit}` };
  return { key: digit, code: layout === 'numpad' ? `Numpad${digit}` : `Digit${digit}` };
}

// Sends key presses through the browser's own input path with an explicit key and code,
// `delay` ms apart. The presses are not awaited one by one, so a slow answer from a busy
// browser cannot stretch the gaps the way it never would for a real scanner.
export async function pressKeys(
  page: Page,
  presses: { key: string; code: string }[],
  delay: number,
): Promise<void> {
  // Start when the page has painted what the last action changed, as a person holding
  // the next item would.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const cdp = await page.context().newCDPSession(page);
  const sent: Promise<unknown>[] = [];
  for (const [i, { key, code }] of presses.entries()) {
    if (i > 0 && delay > 0) await new Promise((r) => setTimeout(r, delay));
    const text = key === 'Enter' ? '\r' : [...key].length === 1 ? key : undefined;
    sent.push(cdp.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', key, code, text }));
    sent.push(cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code }));
  }
  await Promise.all(sent);
  await cdp.detach();
}

// Types the code and Enter as a scanner does: `delay` ms a key, or as fast as the
// browser takes them. Most tests scan back to back, which no busy test machine can slow
// into a person's typing; the tests of the scanner's own rhythm give a delay.
export async function scan(page: Page, code: string, delay = 0, layout: Layout = 'us'): Promise<void> {
  const presses = [...code].map((d) => digitKey(d, layout));
  presses.push({ key: 'Enter', code: layout === 'numpad' ? 'NumpadEnter' : 'Enter' });
  await pressKeys(page, presses, delay);
}

// An EAN-13 with its check digit: weights 1 and 3 from the left.
export function ean(first12: string): string {
  const sum = [...first12].reduce((s, d, i) => s + Number(d) * (i % 2 === 0 ? 1 : 3), 0);
  return first12 + String((10 - (sum % 10)) % 10);
}

export const rows = (page: Page) => page.locator('.cart-row-wrapper');

export async function salesOf(page: Page, productId: number): Promise<Sale[]> {
  const stats = await call<{ sales: Sale[] }>(page, 'GetStatistics', '24h', '', '');
  return stats.sales.filter(
    (s) => !s.is_damage && !s.is_return && (s.items ?? []).some((i) => i.product_id === productId),
  );
}

// Where the screens of a run are kept for a person to look at.
export function screenshotPath(name: string): string {
  return join(screenshots, name);
}

// Scans the same code `times` times, each once the line shows the last one.
export async function scanTimes(page: Page, code: string, times: number): Promise<void> {
  for (let i = 1; i <= times; i++) {
    await scan(page, code);
    await expect(page.locator('.cart-row-wrapper.active .qty-display-btn')).toHaveText(String(i));
  }
}

import type { APIRequestContext, Locator, Page } from '@playwright/test';
import { join } from 'node:path';

// Helpers for browser tests that set up and read back the store through the
// devserver's bridge, exactly as the page calls it.

export const screenshots = join(process.env.TALLYFORGE_E2E_OUTPUT ?? 'test-results', 'screenshots');

export interface ProductFields {
  name: string;
  cost_price?: number;
  sell_price?: number;
  barcodes: string[];
  track_stock?: boolean;
  stock_qty?: number;
  in_quick_sell?: boolean;
  is_weighable?: boolean;
}

export interface StoredProduct extends Required<ProductFields> {
  id: number;
}

export async function bridge<T = unknown>(
  request: APIRequestContext,
  name: string,
  ...args: unknown[]
): Promise<T> {
  const response = await request.post(`bridge/${name}`, {
    headers: { 'X-Tallyforge-Token': process.env.TALLYFORGE_TOKEN ?? '' },
    data: args,
  });
  const answer = (await response.json()) as { ok: boolean; value?: T; error?: string };
  if (!answer.ok) throw new Error(`${name}: ${answer.error}`);
  return answer.value as T;
}

export function saveProduct(request: APIRequestContext, fields: ProductFields): Promise<StoredProduct> {
  return bridge<StoredProduct>(request, 'SaveProduct', {
    id: 0,
    cost_price: 0,
    sell_price: 0,
    track_stock: false,
    stock_qty: 0,
    in_quick_sell: false,
    is_weighable: false,
    ...fields,
  });
}

// Store-wide unique texts and codes, so that tests sharing one store never collide.
let counter = 0;
export function uniqueTag(prefix: string): string {
  counter += 1;
  return `${prefix}${Date.now().toString(36)}${counter}`;
}

// Codes starting 29 are never printed on goods nor made by the page's in-store codes.
export function uniqueCode(): string {
  counter += 1;
  const tail = (Date.now() * 100 + counter) % 1e11;
  return '29' + String(tail).padStart(11, '0');
}

// Opens the page with a language and theme already chosen.
export async function openPage(page: Page, lang = 'en', theme = 'light'): Promise<void> {
  await page.addInitScript(
    ([l, t]) => {
      localStorage.setItem('lang', l);
      localStorage.setItem('theme', t);
    },
    [lang, theme],
  );
  await page.goto('/');
}

// Waits for an element and what it holds to end their entrance animations. A click
// Playwright finds moving is retried after scrolling the element to the edge of its
// list, which scrolls what the user never scrolled.
export async function untilStill(element: Locator): Promise<void> {
  // A cancelled animation (a theme change restarting a transition) ends it too.
  await element.evaluate((el) =>
    Promise.all(el.getAnimations({ subtree: true }).map((a) => a.finished.catch(() => undefined))),
  );
}

import { expect, test, type Page } from '@playwright/test';
import type { Product } from '../src/lib/types';
import { uniqueCode } from './store';
import { call, ean, makeProduct, openTill, pressKeys, rows, salesOf, scan, screenshotPath } from './till';

// A cashier's habits behind a dialog: Space to finish, + and - on the line, Delete, the
// F-keys, Ctrl + Z. Whatever the dialog, none of them reaches the cart or the sale.
const overlay = (page: Page) => page.locator('.modal-overlay');

async function tillKeys(page: Page): Promise<void> {
  for (const key of [' ', 'Delete', '+', '-', 'F1', 'F2', 'F3']) {
    await pressKeys(
      page,
      [{ key, code: key === ' ' ? 'Space' : key === '+' ? 'Equal' : key === '-' ? 'Minus' : key }],
      0,
    );
    await page.waitForTimeout(60);
  }
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'z', code: 'KeyZ', modifiers: 2 });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'z', code: 'KeyZ', modifiers: 2 });
  await cdp.detach();
}

async function stockOf(page: Page, id: number): Promise<number> {
  const catalog = await call<Product[]>(page, 'GetCatalog');
  return catalog.find((p) => p.id === id)!.stock_qty;
}

test('Space, +, -, Delete, F-keys and Ctrl + Z behind a dialog leave the cart and the sale alone', async ({
  page,
}) => {
  await openTill(page, 'ar');
  const milk = await makeProduct(page, { track_stock: true, stock_qty: 0 });
  const bread = await makeProduct(page);
  await page.evaluate(() => localStorage.setItem('theme', 'dark'));
  await openTill(page, 'ar');
  await scan(page, milk.barcodes![0]);
  await scan(page, bread.barcodes![0]);
  await expect(rows(page)).toHaveCount(2);
  await expect(page.locator('.cart-row-wrapper.active')).toContainText(bread.name);

  const openers: [string, () => Promise<void>][] = [
    ['invalid barcode', () => scan(page, '12345678')],
    ['unknown barcode', () => scan(page, ean(uniqueCode().slice(0, 12)))],
    ['settings', () => page.keyboard.press('Control+Comma')],
    ['stock warning', () => page.keyboard.press('Space')],
  ];
  for (const [name, open] of openers) {
    await open();
    await expect(overlay(page), name).toHaveCount(1);
    await tillKeys(page);
    await expect(rows(page), name).toHaveCount(2);
    await expect(page.locator('.cart-row-wrapper.active .qty-display-btn'), name).toHaveText('1');
    await expect(overlay(page), name).toHaveCount(1);
    if (name === 'invalid barcode')
      await page.screenshot({ path: screenshotPath('dialog-keys-ar-dark.png') });
    await page.keyboard.press('Escape');
    await expect(overlay(page), name).toHaveCount(0);
  }
  expect(await salesOf(page, milk.id)).toHaveLength(0);
  expect(await salesOf(page, bread.id)).toHaveLength(0);
  expect(await stockOf(page, milk.id)).toBe(0);

  // Space on the dialog's own focused button still presses it.
  await scan(page, '12345678');
  await expect(overlay(page)).toHaveCount(1);
  await page.locator('.modal-overlay button.btn-primary').focus();
  await page.keyboard.press('Space');
  await expect(overlay(page)).toHaveCount(0);
  await expect(rows(page)).toHaveCount(2);
});

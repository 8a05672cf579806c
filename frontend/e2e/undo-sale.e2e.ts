import { expect, test, type Page } from '@playwright/test';
import type { Client, Product, StatsSummary } from '../src/lib/types';
import { call, makeProduct, openTill, pressKeys, rows, scan, screenshotPath } from './till';

const bar = (page: Page) => page.locator('.last-sale-bar');
const dialog = (page: Page) => page.locator('.modal-overlay', { hasText: 'Undo the last sale?' });

async function stockOf(page: Page, id: number): Promise<number> {
  const catalog = await call<Product[]>(page, 'GetCatalog');
  return catalog.find((p) => p.id === id)!.stock_qty;
}

// Ctrl + Z from the key that types z: KeyZ on QWERTY, KeyW on AZERTY.
async function ctrlZ(page: Page, code = 'KeyZ') {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'z', code, modifiers: 2 });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'z', code, modifiers: 2 });
  await cdp.detach();
}

test('the last sale is taken back from Ctrl + Z or its bar: stock back, one return in the statistics', async ({
  page,
}) => {
  await openTill(page);
  const product = await makeProduct(page, { track_stock: true, stock_qty: 10, sell_price: 75.5 });
  await openTill(page);
  await expect(bar(page)).toHaveCount(0);
  await scan(page, product.barcodes![0]);
  await pressKeys(
    page,
    [
      { key: '2', code: 'Digit2' },
      { key: 'Enter', code: 'Enter' },
    ],
    0,
  );
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('2');
  await page.keyboard.press('Space');
  await expect(rows(page)).toHaveCount(0);
  await expect(bar(page)).toContainText('Last sale · 151 DA');
  expect(await stockOf(page, product.id)).toBe(8);

  // Escape keeps the sale; the AZERTY Ctrl + Z opens the same question.
  await ctrlZ(page);
  await expect(dialog(page)).toContainText('The sale of \u2066151 DA\u2069 comes back');
  await page.keyboard.press('Escape');
  await expect(dialog(page)).toHaveCount(0);
  await ctrlZ(page, 'KeyW');
  await expect(dialog(page)).toBeVisible();
  await page.screenshot({ path: screenshotPath('undo-sale-en-light.png') });
  await page.keyboard.press('Enter');
  await expect(dialog(page)).toHaveCount(0);
  await expect(bar(page)).toHaveCount(0);
  expect(await stockOf(page, product.id)).toBe(10);

  // Nothing more to take back.
  await ctrlZ(page);
  await expect(page.locator('.modal-overlay')).toHaveCount(0);

  const stats = await call<StatsSummary>(page, 'GetStatistics', '24h', '', '');
  const returned = (stats.sales ?? []).filter(
    (s) => s.is_return && (s.items ?? []).some((i) => i.product_id === product.id),
  );
  expect(returned).toHaveLength(1);
  expect([returned[0].reason, returned[0].total_price]).toEqual(['Sale undone', 151]);
});

test('an undone debt sale comes off the balance and shows in the client’s history, in French', async ({
  page,
}) => {
  const name = `Client ${Date.now()}`;
  await openTill(page);
  const client = await call<Client>(page, 'SaveClient', name);
  const product = await makeProduct(page, { sell_price: 300 });
  await openTill(page, 'fr');
  await scan(page, product.barcodes![0]);
  await page.locator('.cart-list').click({ button: 'right', position: { x: 300, y: 300 } });
  await page.getByRole('menuitem', { name: 'Vente à Crédit' }).click();
  await page.getByRole('button', { name }).click();
  await page.getByRole('button', { name: 'Confirmer' }).click();
  await expect(rows(page)).toHaveCount(0);
  expect((await call<{ balance: number }>(page, 'GetClientHistory', client.id)).balance).toBe(300);

  await page.locator('.btn-last-sale-undo').click();
  await expect(page.locator('.modal-title')).toHaveText('Annuler la dernière vente ?');
  await page.getByRole('button', { name: 'Annuler la vente', exact: true }).click();
  await expect(bar(page)).toHaveCount(0);
  const history = await call<{ balance: number; history: { type: string }[] }>(
    page,
    'GetClientHistory',
    client.id,
  );
  expect(history.balance).toBe(0);
  expect(history.history.map((h) => h.type)).toEqual(['return', 'sale']);
});

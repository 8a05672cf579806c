import { expect, test, type Page } from '@playwright/test';
import type { Client } from '../src/lib/types';
import { call, makeProduct, openTill, rows, salesOf, scan } from './till';

const kept = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('openCart') ?? 'null') as { saleId: string } | null);
const offer = (page: Page) => page.getByRole('dialog', { name: 'Unfinished cart' });

// Space sells the cart: the sale reaches the store, its answer never reaches the page.
async function sellWithItsAnswerLost(page: Page, productId: number): Promise<void> {
  let calls = 0;
  await page.route('**/bridge/ProcessSale', async (route) => {
    if (++calls > 1) return route.continue();
    await route.fetch();
  });
  await page.keyboard.press('Space');
  await expect.poll(async () => (await salesOf(page, productId)).length).toBe(1);
}

// The next alert the page shows, accepted.
const nextAlert = (page: Page) =>
  page.waitForEvent('dialog', {
    predicate: (d) => {
      void d.accept();
      return true;
    },
  });

test('a cart left open is offered back after a restart with its sale id, and sold once', async ({ page }) => {
  await openTill(page);
  const product = await makeProduct(page, { name: 'Lentils 1kg', sell_price: 210 });
  await openTill(page);
  await scan(page, product.barcodes![0]);
  await scan(page, product.barcodes![0]);
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('2');
  const before = await kept(page);
  expect(before?.saleId).toMatch(/^[0-9a-f]{32}$/);

  await page.reload();
  await expect(offer(page)).toContainText('(1 lines, \u2066420 DA\u2069)');
  await expect(offer(page)).toContainText('Lentils 1kg');
  await expect(rows(page)).toHaveCount(0);
  await page.keyboard.press('Enter');
  await expect(offer(page)).toHaveCount(0);
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('2');
  expect((await kept(page))?.saleId).toBe(before?.saleId);

  await page.keyboard.press('Space');
  await expect(rows(page)).toHaveCount(0);
  expect(await kept(page)).toBeNull();
  await page.reload();
  await expect(page.locator('.skeleton-card')).toHaveCount(0);
  await expect(offer(page)).toHaveCount(0);
  expect(await salesOf(page, product.id)).toHaveLength(1);
});

test('a discarded cart is not offered again; one closed while being sold says so', async ({ page }) => {
  await openTill(page);
  const product = await makeProduct(page, { sell_price: 95 });
  await openTill(page);
  await scan(page, product.barcodes![0]);
  await expect(rows(page)).toHaveCount(1);
  await page.reload();
  await offer(page).getByRole('button', { name: 'Discard' }).click();
  await expect(rows(page)).toHaveCount(0);
  await page.reload();
  await expect(page.locator('.skeleton-card')).toHaveCount(0);
  await expect(offer(page)).toHaveCount(0);

  // The answer to the sale never comes: the window goes while it is on its way.
  await scan(page, product.barcodes![0]);
  await expect(rows(page)).toHaveCount(1);
  await page.route('**/bridge/ProcessSale', () => {});
  await page.keyboard.press('Space');
  await expect
    .poll(
      async () =>
        (await kept(page)) !== null &&
        (await page.evaluate(() => localStorage.getItem('openCart')))!.includes('"sending":true'),
    )
    .toBe(true);
  await page.reload();
  await expect(offer(page)).toContainText('may already be in the statistics');
  await page.keyboard.press('Escape');
  await expect(offer(page)).toHaveCount(0);
  expect(await kept(page)).toBeNull();
});

test('a restored cart sold before the window closed, then changed: its lines come off, the added one sells', async ({
  page,
}) => {
  await openTill(page);
  const first = await makeProduct(page, { sell_price: 120 });
  const added = await makeProduct(page, { sell_price: 35 });
  await openTill(page);
  await scan(page, first.barcodes![0]);
  await expect(rows(page)).toHaveCount(1);
  await sellWithItsAnswerLost(page, first.id);
  await page.reload();
  await expect(offer(page)).toContainText('may already be in the statistics');
  await page.keyboard.press('Enter');
  await scan(page, added.barcodes![0]);
  await expect(rows(page)).toHaveCount(2);

  const alert = nextAlert(page);
  await page.keyboard.press('Space');
  expect((await alert).message()).toMatch(/^The restored cart had been sold/);
  await expect(rows(page)).toHaveCount(1);
  await expect(rows(page).first()).toContainText(added.name);
  await page.keyboard.press('Space');
  await expect(rows(page)).toHaveCount(0);
  expect(await salesOf(page, first.id)).toHaveLength(1);
  expect(await salesOf(page, added.id)).toHaveLength(1);
});

test('a restored cart sold in cash before the window closed, then finished on credit: no debt, the cashier is told', async ({
  page,
}) => {
  await openTill(page);
  const name = `Client ${Date.now()}`;
  const client = await call<Client>(page, 'SaveClient', name);
  const product = await makeProduct(page, { sell_price: 240 });
  await openTill(page);
  await scan(page, product.barcodes![0]);
  await expect(rows(page)).toHaveCount(1);
  await sellWithItsAnswerLost(page, product.id);
  await page.reload();
  await page.keyboard.press('Enter');
  await expect(rows(page)).toHaveCount(1);

  const alert = nextAlert(page);
  await page.keyboard.press('F7');
  const picker = page.getByRole('dialog', { name: 'Debt Sale' });
  await picker.getByPlaceholder('Search').fill(name);
  await picker.getByRole('button', { name }).click();
  await picker.getByRole('button', { name: 'Confirm' }).click();
  expect((await alert).message()).toMatch(/^This sale had already gone through, paid another way/);
  await expect(rows(page)).toHaveCount(0);
  const sales = await salesOf(page, product.id);
  expect(sales.map((s) => s.client_id)).toEqual([0]);
  const history = await call<{ balance: number }>(page, 'GetClientHistory', client.id);
  expect(history.balance).toBe(0);
});

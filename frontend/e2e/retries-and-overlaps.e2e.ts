import { expect, test, type Page } from '@playwright/test';
import { bridge, openPage, saveProduct, uniqueCode, uniqueTag, type StoredProduct } from './store';
import { makeProduct, openTill, rows, salesOf, scanTimes } from './till';

// The sale reaches the backend and is recorded, but its reply is lost on the way back:
// finishing the same cart again records nothing more, as the cart keeps its sale's id.
test('a sale whose reply was lost, finished again, is recorded once', async ({ page, request }) => {
  await openTill(page);
  const product = await makeProduct(page, { track_stock: true, stock_qty: 10 });
  await scanTimes(page, product.barcodes![0], 2);
  await page.route('**/bridge/ProcessSale', async (route) => {
    await route.fetch();
    await route.abort();
  });
  const alert = page.waitForEvent('dialog', {
    predicate: (d) => {
      void d.accept();
      return true;
    },
    timeout: 10_000,
  });
  await page.locator('.cart-total').click();
  expect((await alert).message()).toMatch(/^Failed to complete transaction: /);
  await expect(rows(page)).toHaveCount(1);
  expect(await salesOf(page, product.id)).toHaveLength(1);

  await page.unroute('**/bridge/ProcessSale');
  await page.locator('.cart-total').click();
  await expect(rows(page)).toHaveCount(0);
  expect(await salesOf(page, product.id)).toHaveLength(1);
  const stored = await bridge<StoredProduct>(request, 'GetProductByBarcode', product.barcodes![0]);
  expect(stored.stock_qty).toBe(8);
});

async function openInEditor(page: Page, name: string) {
  await page.keyboard.press('Control+2');
  await page.getByPlaceholder('Search by name or barcode...').fill(name);
  await page.locator('.inventory-tr', { hasText: name }).click();
  await expect(page.locator('.editor-title')).toHaveText('Edit Product');
}

// Another till sells while the product is open in the editor: the save keeps those
// sales, whether the stock was left alone or changed by the user.
test('an editor save keeps the sales another till made while it was open', async ({ page, request }) => {
  const tag = uniqueTag('overlap');
  const code = uniqueCode();
  const product = await saveProduct(request, {
    name: tag,
    cost_price: 80,
    sell_price: 100,
    barcodes: [code],
    track_stock: true,
    stock_qty: 10,
  });
  const sell = (quantity: number) =>
    bridge(
      request,
      'ProcessSale',
      [{ product_id: product.id, name: tag, quantity, cost_price: 80, sell_price: 100 }],
      0,
    );
  const stock = async () => (await bridge<StoredProduct>(request, 'GetProductByBarcode', code)).stock_qty;
  await openPage(page);

  for (const [typed, sold, expected] of [
    [null, 3, 7],
    ['20', 2, 18],
  ] as const) {
    await openInEditor(page, tag);
    await sell(sold);
    await page.locator('#editor-name').fill(`${tag} `);
    if (typed !== null) await page.locator('#editor-stock').fill(typed);
    await page.getByRole('button', { name: 'Save Product' }).click();
    await expect(page.locator('.editor-container')).toHaveCount(0);
    expect(await stock()).toBe(expected);
  }
});

import { expect, test, type Page } from '@playwright/test';
import { bridge, openPage, saveProduct, uniqueCode, uniqueTag, type StoredProduct } from './store';

async function openInEditor(page: Page, name: string) {
  await page.keyboard.press('Control+2');
  await page.getByPlaceholder('Search by name or barcode...').fill(name);
  await page.locator('.inventory-tr', { hasText: name }).click();
  await expect(page.locator('.editor-title')).toHaveText('Edit Product');
}

const stored = (request: Parameters<typeof bridge>[0], code: string) =>
  bridge<StoredProduct>(request, 'GetProductByBarcode', code);

test('editor: a loss and a zero profit are saved only through their warning', async ({ page, request }) => {
  const tag = uniqueTag('price');
  const code = uniqueCode();
  await saveProduct(request, { name: tag, cost_price: 80, sell_price: 100, barcodes: [code] });
  await openPage(page);
  await openInEditor(page, tag);

  const indicator = page.locator('.profit-indicator');
  await expect(indicator).toHaveText('25%');
  await expect(indicator).toHaveClass(/profit-success/);

  for (const [cost, sell, shown, percent] of [
    ['120', '100', 'Loss: -17%', '17'],
    ['200', '199', 'Loss: -1%', '1'],
  ]) {
    await page.locator('#editor-cost').fill(cost);
    await page.locator('#editor-sell').fill(sell);
    await expect(indicator).toHaveText(shown);
    await expect(indicator).toHaveClass(/profit-loss/);
    await page.getByRole('button', { name: 'Save Product' }).click();
    const warning = page.locator('.modal-content', { hasText: 'Selling at a Loss' });
    await expect(warning).toContainText(`This product will be sold at a loss of ${percent}%.`);
    await warning.getByRole('button', { name: 'cancel' }).click();
    await expect(warning).toHaveCount(0);
    await expect(page.locator('.editor-title')).toBeVisible();
  }
  expect((await stored(request, code)).cost_price).toBe(80);

  await page.getByRole('button', { name: 'Save Product' }).click();
  await page.getByRole('button', { name: 'Yes, Save' }).click();
  await expect(page.locator('.editor-container')).toHaveCount(0);
  const saved = await stored(request, code);
  expect([saved.cost_price, saved.sell_price]).toEqual([200, 199]);

  await openInEditor(page, tag);
  await page.locator('#editor-sell').fill('200');
  await expect(indicator).toHaveText('0%');
  await page.getByRole('button', { name: 'Save Product' }).click();
  await expect(page.locator('.modal-content', { hasText: 'Selling with No Profit' })).toContainText(
    'The selling price is equal to the cost price.',
  );
  await page.getByRole('button', { name: 'Yes, Save' }).click();
  await expect(page.locator('.editor-container')).toHaveCount(0);
  expect((await stored(request, code)).sell_price).toBe(200);
});

test('editor: Ctrl + 4 with unsaved changes asks first (close cross, No)', async ({ page, request }) => {
  const tag = uniqueTag('unsaved');
  const code = uniqueCode();
  await saveProduct(request, { name: tag, cost_price: 10, sell_price: 15, barcodes: [code] });
  await openPage(page);
  const view = page.locator('main.main-view');
  const prompt = page.locator('.modal-content', { hasText: 'Unsaved Changes' });
  await openInEditor(page, tag);

  // An unchanged form stays open over the next view; typing the old value back is no change.
  await page.locator('#editor-cost').fill('11');
  await page.locator('#editor-cost').fill('10');
  await page.keyboard.press('Control+3');
  await expect(view).toHaveAttribute('data-view', 'clients');
  await expect(page.locator('.editor-title')).toBeVisible();
  await page.keyboard.press('Control+2');

  await page.locator('#editor-name').fill(`${tag} changed`);
  await page.keyboard.press('Control+4');
  await expect(prompt).toBeVisible();
  await expect(view).toHaveAttribute('data-view', 'stock');
  await prompt.getByRole('button', { name: 'Close' }).click();
  await expect(prompt).toHaveCount(0);
  await expect(view).toHaveAttribute('data-view', 'stock');
  await expect(page.locator('#editor-name')).toHaveValue(`${tag} changed`);

  await page.keyboard.press('Control+4');
  await prompt.getByRole('button', { name: 'No' }).click();
  await expect(view).toHaveAttribute('data-view', 'statistics');
  await expect(page.locator('.editor-container')).toHaveCount(0);
  expect((await stored(request, code)).name).toBe(tag);
});

test('editor: "Save" in the prompt saves, then switches, also through the price warning', async ({
  page,
  request,
}) => {
  const tag = uniqueTag('saveswitch');
  const code = uniqueCode();
  await saveProduct(request, { name: tag, cost_price: 10, sell_price: 15, barcodes: [code] });
  await openPage(page);
  const view = page.locator('main.main-view');
  const prompt = page.locator('.modal-content', { hasText: 'Unsaved Changes' });
  await openInEditor(page, tag);
  await page.locator('#editor-name').fill(`${tag} saved`);
  await page.keyboard.press('Control+4');
  await prompt.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(view).toHaveAttribute('data-view', 'statistics');
  await expect(page.locator('.editor-container')).toHaveCount(0);
  expect((await stored(request, code)).name).toBe(`${tag} saved`);

  // A save held up by the price warning still switches after "Yes, Save".
  await openInEditor(page, `${tag} saved`);
  await page.locator('#editor-sell').fill('5');
  await page.keyboard.press('Control+1');
  await prompt.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(view).toHaveAttribute('data-view', 'stock');
  await page.getByRole('button', { name: 'Yes, Save' }).click();
  await expect(view).toHaveAttribute('data-view', 'cart');
  expect((await stored(request, code)).sell_price).toBe(5);
});

test('editor: fields, switches and the stock stepper', async ({ page, request }) => {
  const tag = uniqueTag('fields');
  const code = uniqueCode();
  await saveProduct(request, { name: tag, cost_price: 10, sell_price: 15, barcodes: [code] });
  await openPage(page);
  await openInEditor(page, tag);

  // A single code cannot be removed.
  await expect(page.getByRole('button', { name: /^Remove EAN code/ })).toHaveCount(0);
  await expect(page.locator('#editor-stock')).toHaveCount(0);
  await page.locator('.toggle-container', { hasText: 'Track Stock Inventory' }).click();
  const stock = page.locator('#editor-stock');
  await stock.fill('5');
  for (let i = 0; i < 6; i++) await page.getByRole('button', { name: 'Decrease stock' }).click();
  await expect(stock).toHaveValue('0');
  await page.getByRole('button', { name: 'Increase stock' }).click();
  await page.getByRole('button', { name: 'Increase stock' }).click();
  await expect(stock).toHaveValue('2');
  // Turned off, the quantity is hidden but still saved.
  await page.locator('.toggle-container', { hasText: 'Track Stock Inventory' }).click();
  await page.locator('.toggle-container', { hasText: 'Show in Quick Sell Panel' }).click();
  await page.getByRole('button', { name: 'Save Product' }).click();
  await expect(page.locator('.editor-container')).toHaveCount(0);
  const saved = await stored(request, code);
  expect([saved.stock_qty, saved.track_stock, saved.in_quick_sell]).toEqual([2, false, true]);

  // A blank name saves nothing and says nothing.
  await openInEditor(page, tag);
  await page.locator('#editor-name').fill('   ');
  await page.getByRole('button', { name: 'Save Product' }).click();
  await expect(page.locator('.editor-title')).toBeVisible();
  await expect(page.locator('.modal-overlay')).toHaveCount(1);

  // Escape closes the form without a prompt; nothing was saved.
  await page.keyboard.press('Escape');
  await expect(page.locator('.modal-overlay')).toHaveCount(0);
  expect((await stored(request, code)).name).toBe(tag);
});

test('editor: deleting a product removes it from the store and the table', async ({ page, request }) => {
  const tag = uniqueTag('delete');
  const code = uniqueCode();
  const other = uniqueTag('other');
  await saveProduct(request, { name: tag, cost_price: 10, sell_price: 15, barcodes: [code] });
  await saveProduct(request, { name: other, cost_price: 1, sell_price: 2, barcodes: [uniqueCode()] });
  await openPage(page);
  await openInEditor(page, tag);
  await page.getByRole('button', { name: 'Advanced Options' }).click();
  await page.getByRole('button', { name: 'Delete Product' }).click();
  const confirm = page.locator('.modal-content', { has: page.locator('.btn-modal-danger') });
  await confirm.getByRole('button', { name: 'cancel' }).click();
  await expect(page.locator('.editor-title')).toBeVisible();
  await page.getByRole('button', { name: 'Delete Product' }).click();
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(page.locator('.modal-overlay')).toHaveCount(0);
  await expect(page.locator('.inventory-tr')).toHaveCount(0);
  await expect(stored(request, code)).rejects.toThrow('product not found');

  // "Advanced Options" stays open for the next stored product.
  await openInEditor(page, other);
  await expect(page.getByRole('button', { name: 'Delete Product' })).toBeVisible();
});

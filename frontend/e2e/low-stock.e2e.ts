import { expect, test, type Page } from '@playwright/test';
import { readFileSync } from 'node:fs';
import type { Product } from '../src/lib/types';
import { openPage, uniqueTag } from './store';
import { call, makeProduct, rows, scan, screenshotPath } from './till';

// The products to reorder: minimums set in the editor or by the shop's default, the list
// after a sale and a stock change, the counts beside the inventory, its export and its
// paper. The store is shared with the other tests, so only this test's own rows are read.

const dialog = (page: Page) => page.locator('.low-stock-dialog');
const listed = (page: Page, tag: string) =>
  dialog(page).locator('.low-stock-table tbody tr', { hasText: tag });

async function openLowStock(page: Page): Promise<void> {
  await page.keyboard.press('Control+2');
  await page.locator('.low-stock-button').click();
  await expect(dialog(page)).toBeVisible();
}

test.afterEach(async ({ page }) => {
  await call(page, 'SaveDefaultMinStock', 0);
});

test('low stock: minimums, the default, a sale and a stock change, the counts, export and paper', async ({
  page,
}) => {
  const tag = uniqueTag('low');
  await page.goto('/');
  await call(page, 'SaveDefaultMinStock', 0);
  const milk = await makeProduct(page, {
    name: `Lait ${tag}`,
    track_stock: true,
    stock_qty: 5,
    min_stock: 4,
  });
  const oil = await makeProduct(page, { name: `Huile ${tag}`, track_stock: true, stock_qty: 3 });
  await makeProduct(page, { name: `Pain ${tag}`, track_stock: false, stock_qty: 0 });
  await makeProduct(page, { name: `Eau ${tag}`, track_stock: true, stock_qty: 0, min_stock: 0 });
  await openPage(page);

  // Above its own minimum, and without one while the default watches nothing: none listed.
  await openLowStock(page);
  await expect(listed(page, tag)).toHaveCount(0);

  // A default of 3 brings in the oil at 3, but not the unfollowed bread or the water
  // whose own minimum of 0 leaves it unwatched.
  await dialog(page).getByLabel('Default minimum').fill('3');
  await dialog(page).getByRole('button', { name: 'Save' }).click();
  await expect(dialog(page).locator('.low-stock-saved')).toHaveText('Saved');
  await expect(listed(page, tag)).toHaveText([`Huile ${tag}333`]);
  expect(await call<number>(page, 'GetDefaultMinStock')).toBe(3);
  await page.keyboard.press('Escape');

  // One milk sold brings it to its minimum of 4; it comes first, the emptiest against
  // its minimum being the oil (3 of 3) and the milk (4 of 4) alike, then by name.
  await page.keyboard.press('Control+1');
  await scan(page, milk.barcodes![0]!);
  await expect(rows(page)).toHaveCount(1);
  await page.keyboard.press(' ');
  await expect(rows(page)).toHaveCount(0);
  await openLowStock(page);
  await expect(listed(page, tag)).toHaveText([`Huile ${tag}333`, `Lait ${tag}444`]);

  // The inventory's button and the rail count the same rows as the list.
  const count = await dialog(page).locator('.low-stock-table tbody tr').count();
  await page.keyboard.press('Escape');
  await expect(page.locator('.low-stock-count')).toHaveText(String(count));
  await page.getByRole('button', { name: 'Expand application menu sidebar' }).click();
  await expect(page.locator('.nav-badge')).toHaveText(count > 99 ? '99+' : String(count));

  // The oil opened from the list: stock added in the editor takes it off; the milk's
  // minimum lowered to 2 takes it off too.
  await page.locator('.low-stock-button').click();
  await listed(page, `Huile ${tag}`).getByRole('button').click();
  await expect(page.locator('#editor-name')).toHaveValue(`Huile ${tag}`);
  await expect(page.locator('#editor-min-stock')).toHaveAttribute('placeholder', 'Default: 3');
  await page.locator('#editor-stock').fill('12');
  await page.getByRole('button', { name: 'Save Product' }).click();
  await expect(page.locator('#editor-name')).toHaveCount(0);
  await page.locator('.inventory-search-wrapper input').fill(`Lait ${tag}`);
  await page.locator('.inventory-tr', { hasText: `Lait ${tag}` }).click();
  await expect(page.locator('#editor-min-stock')).toHaveValue('4');
  await page.locator('#editor-min-stock').fill('2');
  await page.getByRole('button', { name: 'Save Product' }).click();
  await expect(page.locator('#editor-name')).toHaveCount(0);
  expect((await call<Product>(page, 'GetProductByBarcode', milk.barcodes![0]!)).min_stock).toBe(2);
  expect((await call<Product>(page, 'GetProductByBarcode', oil.barcodes![0]!)).min_stock).toBeNull();

  // Back at 1 oil: listed again, and exported as the list shows it.
  await call(page, 'SaveProduct', { ...oil, stock_qty: 1 });
  await openPage(page);
  await openLowStock(page);
  await expect(listed(page, tag)).toHaveText([`Huile ${tag}135`]);
  await dialog(page).locator('[data-export="low_stock"]').click();
  const exportDialog = page.locator('.modal-content', { hasText: 'CSV' });
  await exportDialog.getByLabel('CSV').check();
  const downloaded = page.waitForEvent('download');
  await exportDialog.getByRole('button', { name: 'Export' }).click();
  const download = await downloaded;
  expect(download.suggestedFilename()).toMatch(/^low-stock-\d{4}-\d{2}-\d{2}\.csv$/);
  const text = readFileSync(await download.path(), 'utf8');
  expect(text).toContain('Barcode,Name,Stock,Minimum stock,To order\r\n');
  expect(text).toContain(`${oil.barcodes![0]},Huile ${tag},1,3,5\r\n`);

  // On paper: the list alone, the page's frame left off.
  await page.emulateMedia({ media: 'print' });
  await expect(page.locator('.app-container')).toBeHidden();
  await expect(page.locator('.low-stock-sheet')).toBeVisible();
  await expect(page.locator('.low-stock-sheet tr', { hasText: tag })).toHaveText([`Huile ${tag}135`]);
  await page.emulateMedia({ media: 'screen' });
  await expect(page.locator('.low-stock-sheet')).toBeHidden();
});

for (const lang of ['ar', 'fr']) {
  for (const theme of ['light', 'dark']) {
    test(`screenshot: the low-stock list, ${lang}, ${theme}`, async ({ page }) => {
      const tag = uniqueTag('lows');
      await page.setViewportSize({ width: 1366, height: 768 });
      await page.goto('/');
      await makeProduct(page, { name: `زيت المائدة ${tag}`, track_stock: true, stock_qty: 2, min_stock: 6 });
      await makeProduct(page, {
        name: `Semoule fine ${tag}`,
        track_stock: true,
        stock_qty: 0.75,
        min_stock: 5,
        is_weighable: true,
      });
      await openPage(page, lang, theme);
      await openLowStock(page);
      await expect(listed(page, tag)).toHaveCount(2);
      await page.screenshot({ path: screenshotPath(`low-stock-${lang}-${theme}.png`) });
    });
  }
}

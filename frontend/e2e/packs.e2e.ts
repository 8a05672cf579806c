import { expect, test } from '@playwright/test';
import { call, makeProduct, openTill, rows, scan } from './till';
import { uniqueCode } from './store';
import type { Product } from '../src/lib/types';

test('a pack barcode added in the editor sells its units in one scan, and the stock falls by them', async ({
  page,
}) => {
  await openTill(page);
  const water = await makeProduct(page, {
    name: 'Water 1.5 L',
    cost_price: 20,
    sell_price: 30,
    track_stock: true,
    stock_qty: 100,
  });
  const caseCode = uniqueCode();
  await openTill(page);

  // The inventory: the product, its pack scanned into the dialog, the count typed.
  // Found by its name: the list shows a page at a time, and the run's store keeps growing.
  await page.keyboard.press('Control+2');
  await page.getByPlaceholder('Search by name or barcode...').fill('Water 1.5 L');
  await page.locator('.inventory-tr', { hasText: 'Water 1.5 L' }).click();
  await page.getByRole('button', { name: 'Add pack barcode' }).click();
  await scan(page, caseCode);
  await expect(page.locator('#pack-quantity')).toBeFocused();
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('alert')).toHaveText('A pack holds a whole number of units from 2 to 9999.');
  await page.locator('#pack-quantity').fill('24');
  await page.keyboard.press('Enter');
  await expect(page.locator('.pack-list-item')).toHaveText(`${caseCode} × 24`);
  // A unit code of the product cannot be a pack too.
  await page.getByRole('button', { name: 'Add pack barcode' }).click();
  await page.locator('#pack-code').fill(water.barcodes![0]!);
  await page.locator('#pack-quantity').fill('6');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('alert')).toHaveText('This barcode is already used: Water 1.5 L.');
  await page.keyboard.press('Escape');
  await page.getByRole('button', { name: 'Save Product' }).click();
  await expect(page.locator('#editor-name')).toHaveCount(0);

  // The till: a case, then a bottle, make one line of 25.
  await page.keyboard.press('Control+1');
  await scan(page, caseCode);
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('24');
  await scan(page, water.barcodes![0]!);
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('25');
  await page.keyboard.press('Space');
  await expect(rows(page)).toHaveCount(0);
  await expect
    .poll(async () => (await call<Product>(page, 'GetProductByBarcode', caseCode)).stock_qty)
    .toBe(75);
  const stored = await call<Product>(page, 'GetProductByBarcode', caseCode);
  expect(stored.packs).toEqual([{ barcode: caseCode, quantity: 24 }]);
});

import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { bridge, openPage, saveProduct, uniqueCode, uniqueTag, type StoredProduct } from './store';
import { scan } from './till';

// The editor's ways in that go through the scanner: a code typed like a scanner, then
// Enter, while no text field has the focus.

const SCANNER_MS = 10;

// Codes sent from the test process keep a scanner's rhythm only while the machine keeps
// up; a machine busy enough to hold a key back past the page's gaps makes a scan look
// like typing, so such a run is tried again.
test.describe.configure({ retries: 2 });

// The form's plus button, then a code once the scan dialog shows.
async function scanIntoForm(page: Page, code: string) {
  await page.getByRole('button', { name: 'Scan and add barcode' }).click();
  await expect(page.locator('.modal-title', { hasText: 'Scan Barcode' })).toBeVisible();
  await scan(page, code);
}

const title = (page: Page) => page.locator('.editor-title');

test('Add Product, a new code scanned, fields filled, saved: in the store and in the till', async ({
  page,
  request,
}) => {
  const name = uniqueTag('new');
  const code = uniqueCode();
  await openPage(page);
  await page.keyboard.press('Control+2');
  await page.getByRole('button', { name: 'Add Product' }).click();
  await expect(page.locator('.modal-title')).toHaveText('Scan Barcode');
  await expect(title(page)).toHaveCount(0);

  // A wrong code leaves the scan dialog open for the next try.
  await scan(page, '12345', SCANNER_MS);
  await expect(page.locator('.modal-overlay').last()).toContainText('Invalid Barcode');
  await expect(page.locator('.modal-overlay').last()).toContainText('12345');
  await page.getByRole('button', { name: 'OK' }).click();
  await expect(page.locator('.modal-title')).toHaveText('Scan Barcode');

  await scan(page, code, SCANNER_MS);
  await expect(title(page)).toHaveText('Add Product');
  await expect(page.locator('.barcode-list-item')).toHaveText([code]);
  await expect(page.locator('.profit-indicator')).toHaveText('0%');
  await page.locator('#editor-name').fill(name);
  await page.locator('#editor-cost').fill('50');
  await page.locator('#editor-sell').fill('80');
  await expect(page.locator('.profit-indicator')).toHaveText('60%');
  await page.getByRole('button', { name: 'Save Product' }).click();
  await expect(page.locator('.modal-overlay')).toHaveCount(0);

  const saved = await bridge<StoredProduct>(request, 'GetProductByBarcode', code);
  expect([saved.name, saved.cost_price, saved.sell_price, saved.barcodes]).toEqual([name, 50, 80, [code]]);
  await page.keyboard.press('Control+1');
  await scan(page, code);
  await expect(page.locator('.cart-row-name', { hasText: name })).toBeVisible();
});

// Two stored products, A and B, with the inventory open on A.
async function twoProducts(page: Page, request: APIRequestContext) {
  const tag = uniqueTag('conflict');
  const [codeA, codeB] = [uniqueCode(), uniqueCode()];
  await saveProduct(request, { name: `${tag} A`, cost_price: 1, sell_price: 2, barcodes: [codeA] });
  await saveProduct(request, { name: `${tag} B`, cost_price: 1, sell_price: 2, barcodes: [codeB] });
  await openPage(page);
  await page.keyboard.press('Control+2');
  await page.getByPlaceholder('Search by name or barcode...').fill(tag);
  await page.locator('.inventory-tr', { hasText: `${tag} A` }).click();
  return { tag, codeA, codeB };
}

test('a code of another product: the conflict dialog and "Go to Product"', async ({ page, request }) => {
  const { tag, codeA, codeB } = await twoProducts(page, request);
  const conflict = page.locator('.modal-content', { hasText: 'Barcode Already Used' });
  await scanIntoForm(page, codeB);
  await expect(conflict).toContainText(`The barcode ${codeB} is already assigned to the product ${tag} B.`);
  await conflict.getByRole('button', { name: 'cancel' }).click();
  await expect(page.locator('.barcode-list-item')).toHaveText([codeA]);

  // A changed form asks about its changes before it gives way.
  await page.locator('#editor-cost').fill('3');
  await scanIntoForm(page, codeB);
  await conflict.getByRole('button', { name: 'Go to Product' }).click();
  await page
    .locator('.modal-content', { hasText: 'Unsaved Changes' })
    .getByRole('button', { name: 'No' })
    .click();
  await expect(page.locator('#editor-name')).toHaveValue(`${tag} B`);
  await expect(page.locator('.inventory-tr.active')).toHaveText(new RegExp(`${tag} B`));
});

test('the barcode list: add, remove, scan back; "Add Product" with a stored code', async ({
  page,
  request,
}) => {
  const { tag, codeA, codeB } = await twoProducts(page, request);
  await page.keyboard.press('Escape');
  await page.locator('.inventory-tr', { hasText: `${tag} B` }).click();
  await expect(page.locator('#editor-name')).toHaveValue(`${tag} B`);
  const conflict = page.locator('.modal-content', { hasText: 'Barcode Already Used' });

  // Its own code, removed and scanned again, comes back at the end; a code in the list
  // changes nothing; a new one is added.
  const extra = uniqueCode();
  await scanIntoForm(page, extra);
  await expect(page.locator('.barcode-list-item')).toHaveText([codeB, extra]);
  await page.getByRole('button', { name: `Remove EAN code ${codeB}` }).click();
  await scanIntoForm(page, codeB);
  await expect(page.locator('.barcode-list-item')).toHaveText([extra, codeB]);
  await scanIntoForm(page, extra);
  await expect(page.locator('.modal-title', { hasText: 'Scan Barcode' })).toHaveCount(0);
  await expect(page.locator('.barcode-list-item')).toHaveText([extra, codeB]);

  // "Add Product" and a code that a stored product carries: the conflict, no form behind.
  await page.keyboard.press('Escape');
  await page.getByRole('button', { name: 'Add Product' }).click();
  await expect(page.locator('.modal-title', { hasText: 'Scan Barcode' })).toBeVisible();
  await scan(page, codeA);
  await expect(conflict).toBeVisible();
  await expect(title(page)).toHaveCount(0);
  await conflict.getByRole('button', { name: 'Go to Product' }).click();
  await expect(page.locator('#editor-name')).toHaveValue(`${tag} A`);
});

test('"Product with no barcode" gives an in-store code', async ({ page }) => {
  await openPage(page);
  await page.keyboard.press('Control+2');
  await page.getByRole('button', { name: 'Add Product' }).click();
  await page.locator('.toggle-container', { hasText: 'Product with no barcode' }).click();
  await expect(title(page)).toHaveText('Add Product');
  await expect(page.locator('.barcode-list-item span')).toHaveText(/^20\d{11}$/);
});

test('a scan in the inventory opens the product; an unknown code at the till becomes a new one, sold once saved', async ({
  page,
  request,
}) => {
  const name = uniqueTag('scanned');
  const code = uniqueCode();
  await saveProduct(request, { name, cost_price: 1, sell_price: 2, barcodes: [code] });
  await openPage(page);
  await page.keyboard.press('Control+2');
  await page.locator('.inventory-title').click();
  await scan(page, code);
  await expect(page.locator('#editor-name')).toHaveValue(name);
  await page.keyboard.press('Escape');

  const unknown = uniqueCode();
  await page.keyboard.press('Control+1');
  await scan(page, unknown);
  const notFound = page.locator('.modal-content', { hasText: 'Product Not Found' });
  await expect(notFound).toContainText(unknown);
  await notFound.getByRole('button', { name: 'Add' }).click();
  await expect(page.locator('main.main-view')).toHaveAttribute('data-view', 'stock');
  await expect(title(page)).toHaveText('Add Product');
  await expect(page.locator('.barcode-list-item')).toHaveText([unknown]);
  const made = uniqueTag('made');
  await page.locator('#editor-name').fill(made);
  await page.locator('#editor-cost').fill('40');
  await page.locator('#editor-sell').fill('55.5');
  await page.getByRole('button', { name: 'Save Product' }).click();

  // Back at the till, the customer's item in the cart, once.
  await expect(page.locator('main.main-view')).toHaveAttribute('data-view', 'cart');
  const line = page.locator('.cart-row-wrapper', { hasText: made });
  await expect(line.locator('.qty-display-btn')).toHaveText('1');
  await expect(page.locator('.cart-row-wrapper')).toHaveCount(1);

  // An unknown code scanned in the inventory only makes the product.
  await page.keyboard.press('Control+2');
  await page.locator('.inventory-title').click();
  const other = uniqueCode();
  await scan(page, other);
  await notFound.getByRole('button', { name: 'Add' }).click();
  await page.locator('#editor-name').fill(uniqueTag('shelf'));
  await page.locator('#editor-cost').fill('1');
  await page.locator('#editor-sell').fill('2');
  await page.getByRole('button', { name: 'Save Product' }).click();
  await expect(page.locator('.modal-overlay')).toHaveCount(0);
  await expect(page.locator('main.main-view')).toHaveAttribute('data-view', 'stock');
  await page.keyboard.press('Control+1');
  await expect(page.locator('.cart-row-wrapper')).toHaveCount(1);
});

test('deleting a product from the editor removes its cart line', async ({ page, request }) => {
  const name = uniqueTag('incart');
  const code = uniqueCode();
  await saveProduct(request, { name, cost_price: 1, sell_price: 2, barcodes: [code] });
  await openPage(page);
  await expect(page.locator('.skeleton-card')).toHaveCount(0);
  await scan(page, code);
  const line = page.locator('.cart-row-name', { hasText: name });
  await expect(line).toBeVisible();
  await line.click({ button: 'right' });
  await page.locator('.context-menu-item', { hasText: 'Edit Product' }).click();
  await expect(page.locator('#editor-name')).toHaveValue(name);
  await page.getByRole('button', { name: 'Advanced Options' }).click();
  await page.getByRole('button', { name: 'Delete Product' }).click();
  await page.locator('.btn-modal-danger').click();
  await expect(page.locator('.modal-overlay')).toHaveCount(0);
  await expect(line).toHaveCount(0);
  await expect(bridge(request, 'GetProductByBarcode', code)).rejects.toThrow('product not found');
});

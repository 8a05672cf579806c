import { expect, test, type Page } from '@playwright/test';
import type { Product } from '../src/lib/types';
import { call, makeProduct, openTill, rows, scan, scanTimes, screenshotPath } from './till';

const tiles = (page: Page) => page.locator('.quick-sell-grid .quick-sell-card');
const menuItems = (page: Page) => page.locator('.context-menu-item');

test('quick-sell tiles: a click adds, a search covers the whole catalogue', async ({ page }) => {
  await openTill(page);
  const marked = await makeProduct(page, { name: 'Bread Tile', in_quick_sell: true });
  await makeProduct(page, { name: 'Hidden Milk 1L' });
  await openTill(page);
  await page.getByRole('button', { name: 'Add Bread Tile to cart' }).click();
  await expect(rows(page).first()).toContainText('Bread Tile');

  const search = page.locator('.editor-sidebar input');
  await search.fill('HIDDEN MILK');
  await expect(tiles(page)).toHaveText(['Hidden Milk 1L']);
  await search.fill(' hidden milk');
  await expect(page.locator('.qs-empty')).toContainText('No items match');
  await expect(page.locator('.qs-empty')).toContainText('" hidden milk"');
  // A scan while the search has the focus goes to the cart, not into the field.
  await search.fill('');
  await scan(page, marked.barcodes![0]);
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('2');
  await expect(search).toHaveValue('');
});

test('a drag reorders the tiles, and the order survives a reload', async ({ page }) => {
  await openTill(page);
  const made: Product[] = [];
  for (const name of ['Drag A', 'Drag B', 'Drag C']) {
    made.push(await makeProduct(page, { name, in_quick_sell: true }));
  }
  await openTill(page);
  await expect(tiles(page).filter({ hasText: 'Drag' })).toHaveText(['Drag A', 'Drag B', 'Drag C']);
  // The drag's events as the browser fires them, with one DataTransfer throughout.
  const from = page.getByRole('button', { name: 'Add Drag A to cart' });
  const onto = page.getByRole('button', { name: 'Add Drag C to cart' });
  const dataTransfer = await page.evaluateHandle(() => new DataTransfer());
  await from.dispatchEvent('dragstart', { dataTransfer });
  await onto.dispatchEvent('dragover', { dataTransfer });
  await expect(from).toHaveClass(/dragging/);
  await expect(onto).toHaveClass(/drag-over/);
  await onto.dispatchEvent('drop', { dataTransfer });
  await from.dispatchEvent('dragend', { dataTransfer });
  await expect(tiles(page).filter({ hasText: 'Drag' })).toHaveText(['Drag B', 'Drag C', 'Drag A']);
  // New products join the end of the list; A now stands where C stood.
  await expect
    .poll(async () => {
      const catalog = await call<Product[]>(page, 'GetCatalog');
      const [a, b, c] = made.map((m) => catalog.find((p) => p.id === m.id)!.sort_order);
      return [a - b, c - b];
    })
    .toEqual([2, 1]);
  await page.reload();
  await expect(tiles(page).filter({ hasText: 'Drag' })).toHaveText(['Drag B', 'Drag C', 'Drag A']);
});

test('the panel resizes within its bounds, keeps the width, and hides and shows', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await openTill(page);
  const panel = page.locator('.editor-sidebar');
  const handle = page.getByRole('separator', { name: 'Resize quick sell sidebar' });
  const box = (await handle.boundingBox())!;
  await page.mouse.move(box.x + 2, box.y + 100);
  await page.mouse.down();
  await page.mouse.move(1280 - 300, 300);
  await page.mouse.move(1280 - 150, 300);
  await page.mouse.up();
  await expect(panel).toHaveCSS('width', '300px');
  expect(await page.evaluate(() => localStorage.getItem('quickSellWidth'))).toBe('300');

  await page.keyboard.press('Control+l');
  await expect(panel).toHaveCount(0);
  await page.locator('.cart-header').getByRole('button', { name: 'Toggle quick sell panel' }).click();
  await expect(panel).toHaveCSS('width', '300px');
  await page.reload();
  await expect(panel).toHaveCSS('width', '300px');
});

test('context menus of a cart line, a tile and empty space', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await openTill(page);
  const tracked = await makeProduct(page, {
    name: 'Menu Tracked',
    track_stock: true,
    stock_qty: 5,
    in_quick_sell: true,
  });
  await openTill(page);

  await page.mouse.click(400, 500, { button: 'right' });
  await expect(menuItems(page)).toHaveText(['Custom Product', 'Keyboard Shortcuts']);
  await page.keyboard.press('Escape');
  await expect(page.locator('.context-menu')).toHaveCount(0);

  await page.getByRole('button', { name: 'Add Menu Tracked to cart' }).click({ button: 'right' });
  await expect(menuItems(page)).toHaveText(['Edit Product', 'Add Stock']);
  await page.mouse.click(300, 300);
  await expect(page.locator('.context-menu')).toHaveCount(0);

  await scan(page, tracked.barcodes![0]);
  await rows(page).first().click({ button: 'right' });
  await expect(menuItems(page)).toHaveText([
    'Sell This Product',
    'Edit Product',
    'Add Stock',
    'Return Product',
    'Damage Declaration',
  ]);
  await page.screenshot({ path: screenshotPath('till-context-menu.png') });

  await page.keyboard.press('Control+l');
  await page.mouse.click(1275, 795, { button: 'right' });
  await expect(page.locator('.context-menu')).toHaveCSS('left', `${1280 - 220}px`);
  await expect(page.locator('.context-menu')).toHaveCSS('top', `${800 - 176}px`);
  await expect(menuItems(page)).toHaveCount(4);

  // No menu over a dialog, nor in another view.
  await menuItems(page).filter({ hasText: 'Custom Product' }).click();
  await page.mouse.click(400, 400, { button: 'right' });
  await expect(page.locator('.context-menu')).toHaveCount(0);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Control+2');
  await page.mouse.click(400, 400, { button: 'right' });
  await expect(page.locator('.context-menu')).toHaveCount(0);
});

test('sell one line from its menu', async ({ page }) => {
  await openTill(page);
  const [a, b] = [await makeProduct(page), await makeProduct(page)];
  await scan(page, a.barcodes![0]);
  await scan(page, b.barcodes![0]);
  await rows(page).filter({ hasText: a.name }).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Sell This Product' }).click();
  await expect(rows(page)).toHaveCount(1);
  await expect(rows(page).first()).toContainText(b.name);
});

test('add stock, damage and return change the store and the cart', async ({ page }) => {
  await openTill(page);
  const product = await makeProduct(page, { name: 'Stocked', track_stock: true, stock_qty: 3 });
  await openTill(page);
  const stockOf = async () =>
    (await call<Product>(page, 'GetProductByBarcode', product.barcodes![0])).stock_qty;
  await scanTimes(page, product.barcodes![0], 3);

  await rows(page).first().click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Add Stock' }).click();
  const quantity = page.getByRole('spinbutton', { name: 'Quantity' });
  await expect(quantity).toHaveValue('');
  await expect(quantity).toBeFocused();
  await page.getByRole('button', { name: 'Increase quantity' }).last().click();
  await expect(quantity).toHaveValue('2');
  await quantity.fill('12');
  await quantity.press('Enter');
  await expect(page.locator('.modal-overlay')).toHaveCount(0);
  expect(await stockOf()).toBe(15);

  await rows(page).first().click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Damage Declaration' }).click();
  await expect(page.getByRole('spinbutton', { name: 'Quantity' })).toHaveValue('3');
  await page.getByRole('spinbutton', { name: 'Quantity' }).fill('2');
  await page.locator('.modal-text-input').fill('dropped');
  await page.locator('.modal-text-input').press('Enter');
  await expect(page.locator('.modal-overlay')).toHaveCount(0);
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('1');
  expect(await stockOf()).toBe(13);

  await rows(page).first().click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Return Product' }).click();
  await expect(page.getByRole('spinbutton', { name: 'Quantity' })).toHaveValue('1');
  await page.getByRole('spinbutton', { name: 'Quantity' }).fill('2.7');
  await page.getByRole('spinbutton', { name: 'Quantity' }).press('Enter');
  await expect(rows(page)).toHaveCount(0);
  expect(await stockOf()).toBe(15);
});

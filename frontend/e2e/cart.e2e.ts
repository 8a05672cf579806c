import { expect, test, type Locator, type Page } from '@playwright/test';
import type { Client, Product } from '../src/lib/types';
import { openPage } from './store';
import { call, makeProduct, openTill, rows, salesOf, scan, scanTimes, screenshotPath } from './till';

const total = (page: Page) => page.locator('.cart-total');

// This test keeps a scanner's rhythm of 10 ms a key from the test process; a machine
// busy enough to hold that process back past the page's 100 ms gap makes a person's
// typing of it, so such a run is tried again.
test.describe("at a scanner's rhythm", () => {
  test.describe.configure({ retries: 2 });

  test('a scan typed at 10 ms a key lands in the cart; Space records the sale', async ({ page }) => {
    await openTill(page);
    const product = await makeProduct(page, { name: 'Semolina 1kg', sell_price: 120 });
    await scan(page, product.barcodes![0], 10);
    await expect(rows(page)).toHaveCount(1);
    await scan(page, product.barcodes![0], 10);
    await expect(rows(page).first()).toContainText('Semolina 1kg');
    await expect(rows(page).locator('.qty-display-btn')).toHaveText('2');
    await expect(total(page)).toHaveText('240 DA');
    await expect(rows(page).first()).toHaveClass(/active/);

    await page.keyboard.press('Space');
    await expect(rows(page)).toHaveCount(0);
    const sales = await salesOf(page, product.id);
    expect(sales).toHaveLength(1);
    expect(sales[0].items).toEqual([
      expect.objectContaining({ product_id: product.id, name: 'Semolina 1kg', quantity: 2, sell_price: 120 }),
    ]);
    expect(sales[0].client_id).toBe(0);
  });
});

test('the weight dialog converts price and grams and adds up a weighed line', async ({ page }) => {
  await openTill(page);
  const product = await makeProduct(page, { name: 'Olives', sell_price: 120, is_weighable: true });
  const price = page.getByLabel('Price');
  const weight = page.getByLabel('Weight');

  await scan(page, product.barcodes![0]);
  await expect(page.locator('.weighable-price-subtitle')).toHaveText('120 DA / KG');
  await expect(price).toBeFocused();
  await price.fill('60');
  await expect(weight).toHaveValue('500');
  await weight.fill('333');
  await expect(price).toHaveValue('39.96');
  await weight.fill('500');
  await weight.press('Enter');
  await scan(page, product.barcodes![0]);
  await page.getByLabel('Weight').fill('250');
  await page.getByRole('button', { name: 'Confirm' }).click();
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('0.750 KG');
  await expect(rows(page).locator('.btn-qty-minus')).toHaveCount(0);

  await rows(page).locator('.qty-display-btn').click();
  await expect(page.getByLabel('Weight')).toHaveValue('750');
  await page.getByLabel('Weight').fill('1000');
  await page.getByLabel('Weight').press('Enter');
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('1 KG');
  await expect(total(page)).toHaveText('120 DA');
  await page.screenshot({ path: screenshotPath('till-weight-line.png') });
});

test('a weighable product at price 0: a price gives no weight, the weight still works', async ({ page }) => {
  await openTill(page);
  const product = await makeProduct(page, { name: 'Free herbs', sell_price: 0, is_weighable: true });
  await scan(page, product.barcodes![0]);
  await page.getByLabel('Price').fill('50');
  await expect(page.getByLabel('Weight')).toHaveValue('');
  await page.getByLabel('Weight').fill('200');
  await expect(page.getByLabel('Price')).toHaveValue('0.00');
  await page.getByLabel('Weight').press('Enter');
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('0.200 KG');
});

test('custom products are numbered, and the newest number comes back when it is deleted', async ({
  page,
}) => {
  await openTill(page);
  const addCustom = async (price: string) => {
    await page.keyboard.press('F1');
    await page.getByLabel('Price').fill(price);
    await page.getByLabel('Price').press('Enter');
  };
  for (const bad of ['0', '-5']) {
    await page.keyboard.press('F1');
    await page.getByLabel('Price').fill(bad);
    await page.getByLabel('Price').press('Enter');
    await expect(page.locator('.modal-overlay')).toHaveCount(1);
    await page.keyboard.press('Escape');
  }
  await addCustom('150');
  await addCustom('20');
  await expect(rows(page).locator('.cart-row-name')).toHaveText(['Custom Product #2', 'Custom Product #1']);
  await page.getByRole('button', { name: 'Remove Custom Product #2 from cart' }).click();
  await addCustom('30');
  await expect(rows(page).locator('.cart-row-name')).toHaveText(['Custom Product #2', 'Custom Product #1']);
  await page.waitForTimeout(350);
  await page.getByRole('button', { name: 'Remove Custom Product #1 from cart' }).click();
  await addCustom('40');
  await expect(rows(page).locator('.cart-row-name')).toHaveText(['Custom Product #3', 'Custom Product #2']);
  await expect(total(page)).toHaveText('70 DA');
});

test('a short tracked stock warns first; yes_sell sells anyway', async ({ page }) => {
  await openTill(page);
  const product = await makeProduct(page, { name: 'Yoghurt', track_stock: true, stock_qty: 2 });
  await openTill(page);
  await scanTimes(page, product.barcodes![0], 3);
  await page.keyboard.press('Space');
  await expect(page.locator('.modal-title')).toHaveText('Warning');
  await expect(page.locator('.modal-overlay')).toContainText('Yoghurt');
  await page.getByRole('button', { name: 'Yes, Sell' }).click();
  await expect(rows(page)).toHaveCount(0);
  expect(await salesOf(page, product.id)).toHaveLength(1);
  const after = await call<Product>(page, 'GetProductByBarcode', product.barcodes![0]);
  expect(after.stock_qty).toBe(0);
});

test('a sale on debt goes to the chosen client and raises the balance', async ({ page }) => {
  await openTill(page);
  const name = `Client ${Date.now()}`;
  const client = await call<Client>(page, 'SaveClient', name);
  const product = await makeProduct(page, { sell_price: 300 });
  await openTill(page);
  await scan(page, product.barcodes![0]);
  await page.locator('.cart-list').click({ button: 'right', position: { x: 300, y: 300 } });
  await page.getByRole('menuitem', { name: 'Debt Sale' }).click();
  const confirm = page.getByRole('button', { name: 'Confirm' });
  await expect(confirm).toBeDisabled();
  await page.getByPlaceholder('Search').last().fill(name.toUpperCase().slice(0, 8));
  await page.getByRole('button', { name }).click();
  await confirm.click();
  await expect(rows(page)).toHaveCount(0);
  const sales = await salesOf(page, product.id);
  expect(sales[0].client_id).toBe(client.id);
  const history = await call<{ balance: number }>(page, 'GetClientHistory', client.id);
  expect(history.balance).toBe(300);
});

test('a failed sale leaves every line, quantity and the selection', async ({ page }) => {
  await openTill(page);
  const product = await makeProduct(page);
  await scanTimes(page, product.barcodes![0], 2);
  await page.route('**/bridge/ProcessSale', (route) => route.abort());
  // The alert is accepted as it opens: until then it holds the page and its input.
  const alert = page.waitForEvent('dialog', {
    predicate: (d) => {
      void d.accept();
      return true;
    },
    timeout: 10_000,
  });
  await total(page).click();
  expect((await alert).message()).toMatch(/^Failed to complete transaction: /);
  await expect(rows(page)).toHaveCount(1);
  await expect(rows(page).first()).toHaveClass(/active/);
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('2');
  await page.unroute('**/bridge/ProcessSale');
  expect(await salesOf(page, product.id)).toHaveLength(0);
});

test('Space held down and a double click on the total record one sale; scanning goes on meanwhile', async ({
  page,
}) => {
  await openTill(page);
  const first = await makeProduct(page);
  const second = await makeProduct(page);
  await scan(page, first.barcodes![0]);
  await expect(rows(page)).toHaveCount(1);
  // Hold every sale call until the test lets it go.
  let release!: () => void;
  const held = new Promise<void>((r) => (release = r));
  await page.route('**/bridge/ProcessSale', async (route) => {
    await held;
    await route.continue();
  });
  try {
    for (let i = 0; i < 5; i++) await page.keyboard.press('Space');
    await total(page).dblclick();
    await scan(page, second.barcodes![0]);
    await expect(rows(page)).toHaveCount(2);
  } finally {
    // A held call left pending would keep the page from closing after a failed step.
    release();
  }
  // The store's commit may wait on a disk other tests keep busy.
  await expect(rows(page)).toHaveCount(1, { timeout: 15_000 });
  await expect(rows(page).first()).toContainText(second.name);
  expect(await salesOf(page, first.id)).toHaveLength(1);
  expect(await salesOf(page, second.id)).toHaveLength(0);
  await page.unroute('**/bridge/ProcessSale');
});

test('scan dialogs: invalid text, unknown code, and a quantity for the selected line', async ({ page }) => {
  await openTill(page);
  const product = await makeProduct(page);
  await scan(page, '12345');
  await expect(page.locator('.modal-title')).toHaveText('Invalid Barcode');
  await expect(page.locator('.modal-body-text')).toHaveText('12345');
  await page.keyboard.press('Escape');
  await scan(page, '2999999999999');
  await expect(page.locator('.modal-body-text')).toHaveText('Barcode is not registered 2999999999999');
  // A known product scanned while the dialog is open closes it and lands in the cart.
  await scan(page, product.barcodes![0]);
  await expect(page.locator('.modal-overlay')).toHaveCount(0);
  await scan(page, '3');
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('3');
  await page.keyboard.press('-');
  await page.keyboard.press('=');
  await page.keyboard.press('+');
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('4');
  await page.keyboard.press('Delete');
  await expect(rows(page)).toHaveCount(0);
});

test('amounts keep their centimes: the lines, the total, the last sale and the recorded sale agree', async ({
  page,
}) => {
  await openTill(page);
  const dates = await makeProduct(page, { name: 'Dattes Deglet Nour', sell_price: 220.25 });
  const honey = await makeProduct(page, { name: 'Miel', sell_price: 465.5 });
  await openTill(page);
  await scan(page, dates.barcodes![0]);
  await scan(page, honey.barcodes![0]);
  await expect(rows(page).locator('.price-display')).toHaveText(['465.50 DA', '220.25 DA']);
  await expect(total(page)).toHaveText('685.75 DA');

  await page.keyboard.press('Space');
  await expect(rows(page)).toHaveCount(0);
  await expect(page.locator('.last-sale-text')).toHaveText('Last sale · 685.75 DA');
  const [sale] = await salesOf(page, dates.id);
  expect(sale!.total_price).toBe(685.75);
});

test('Empty cart: one line goes at once, more ask first; the button and F9 do the same', async ({ page }) => {
  await openTill(page);
  const products = await Promise.all([1, 2, 3].map(() => makeProduct(page)));
  await openTill(page);
  const emptyButton = page.getByRole('button', { name: 'Empty cart' });
  await expect(emptyButton).toBeDisabled();
  for (const p of products) await scan(page, p.barcodes![0]);
  await expect(rows(page)).toHaveCount(3);

  const dialog = page.getByRole('alertdialog', { name: 'Empty the cart?' });
  await emptyButton.click();
  await expect(dialog).toContainText('The 3 lines of this sale leave the cart. Nothing is sold.');
  // Keys of the till, F9 again among them, do nothing behind it; Escape keeps the cart.
  await page.keyboard.press('F9');
  await page.keyboard.press('Delete');
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await expect(rows(page)).toHaveCount(3);

  await page.keyboard.press('F9');
  await expect(dialog).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Empty cart' })).toBeFocused();
  // A scan behind the dialog still lands: its Enter does not empty the cart.
  await scan(page, products[0]!.barcodes![0]);
  await expect(rows(page).first().locator('.qty-display-btn')).toHaveText('2');
  await page.keyboard.press('Space');
  await expect(dialog).toHaveCount(0);
  await expect(rows(page)).toHaveCount(0);
  await expect(total(page)).toHaveText('0 DA');

  await scan(page, products[1]!.barcodes![0]);
  await expect(rows(page)).toHaveCount(1);
  await page.keyboard.press('F9');
  await expect(rows(page)).toHaveCount(0);
  await expect(dialog).toHaveCount(0);
  // Nothing was sold, and an emptied cart is not offered back after a restart.
  for (const p of products) expect(await salesOf(page, p.id)).toHaveLength(0);
  await page.reload();
  await expect(page.locator('main[data-view="cart"]')).toBeVisible();
  await expect(page.getByRole('dialog', { name: 'Unfinished cart' })).toHaveCount(0);

  await page.locator('.cart-list').click({ button: 'right', position: { x: 300, y: 300 } });
  await page.getByRole('menuitem', { name: 'Keyboard Shortcuts' }).click();
  await expect(page.locator('.shortcuts-table tr', { hasText: 'F7' })).toHaveText('F7Debt Sale');
  await expect(page.locator('.shortcuts-table tr', { hasText: 'F9' })).toHaveText('F9Empty cart');
});

test('Debt Sale beside the total and F7 open the client picker; a click on the total still sells for cash', async ({
  page,
}) => {
  await openTill(page);
  const name = `Client ${Date.now()}`;
  const client = await call<Client>(page, 'SaveClient', name);
  const product = await makeProduct(page, { sell_price: 300 });
  await openTill(page);
  const credit = page.getByRole('button', { name: 'Debt Sale F7' });
  await expect(credit).toBeDisabled();
  await scan(page, product.barcodes![0]);

  const picker = page.getByRole('dialog', { name: 'Debt Sale' });
  await credit.click();
  await expect(picker).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(picker).toHaveCount(0);
  await page.keyboard.press('F7');
  await expect(picker).toBeVisible();
  await picker.getByPlaceholder('Search').fill(name);
  await picker.getByRole('button', { name }).click();
  await picker.getByRole('button', { name: 'Confirm' }).click();
  await expect(rows(page)).toHaveCount(0);
  expect((await salesOf(page, product.id))[0]!.client_id).toBe(client.id);

  await scan(page, product.barcodes![0]);
  await total(page).click();
  await expect(rows(page)).toHaveCount(0);
  const sales = await salesOf(page, product.id);
  expect(sales.map((s) => s.client_id).sort()).toEqual([0, client.id].sort());
});

// Each name in its own direction, whatever the page's language: an Arabic name with a
// Latin brand keeps its words in order on a French page, a French one on an Arabic page.
for (const lang of ['fr', 'ar'] as const) {
  for (const theme of ['light', 'dark'] as const) {
    test(`names in their own direction in the cart and the quick-sell panel, ${lang}, ${theme}`, async ({
      page,
    }) => {
      await openTill(page);
      const water = await makeProduct(page, {
        name: 'ماء معدني Elio 1.5 لتر',
        sell_price: 45.5,
        in_quick_sell: true,
      });
      const lamb = await makeProduct(page, {
        name: 'لحم غنم (ميزان)',
        sell_price: 1800,
        in_quick_sell: true,
      });
      const milk = await makeProduct(page, { name: 'Lait Candia (لبن) 1L', sell_price: 110 });
      await openPage(page, lang, theme);
      await expect(page.locator('main[data-view="cart"]')).toBeVisible();
      await expect(page.locator('.quick-sell-card').first()).toBeVisible();
      for (const [i, p] of [water, milk, lamb].entries()) {
        await scan(page, p.barcodes![0]);
        await expect(rows(page)).toHaveCount(i + 1);
      }
      const directions = (names: Locator) =>
        names.evaluateAll((els) => els.map((el) => [el.textContent, getComputedStyle(el).direction]));
      expect(await directions(rows(page).locator('.cart-row-name bdi'))).toEqual([
        ['لحم غنم (ميزان)', 'rtl'],
        ['Lait Candia (لبن) 1L', 'ltr'],
        ['ماء معدني Elio 1.5 لتر', 'rtl'],
      ]);
      const tiles = page.locator('.quick-sell-card .qs-name bdi', { hasText: /ماء معدني Elio|لحم غنم/ });
      expect(new Set((await directions(tiles)).map(([, d]) => d))).toEqual(new Set(['rtl']));
      await page.screenshot({ path: screenshotPath(`till-names-${lang}-${theme}.png`) });
    });
  }
}

for (const lang of ['fr', 'ar'] as const) {
  for (const theme of ['light', 'dark'] as const) {
    test(`screenshots: the empty-cart question and the shortcuts, ${lang}, ${theme}`, async ({ page }) => {
      await openTill(page);
      const products = await Promise.all([1, 2].map(() => makeProduct(page, { sell_price: 99.9 })));
      await openPage(page, lang, theme);
      await expect(page.locator('main[data-view="cart"]')).toBeVisible();
      for (const [i, p] of products.entries()) {
        await scan(page, p.barcodes![0]);
        await expect(rows(page)).toHaveCount(i + 1);
      }
      await page.keyboard.press('F9');
      await expect(page.getByRole('alertdialog')).toBeVisible();
      await page.screenshot({ path: screenshotPath(`till-empty-cart-${lang}-${theme}.png`) });
      await page.keyboard.press('Escape');
      await page.locator('.cart-list').click({ button: 'right', position: { x: 300, y: 300 } });
      await page.locator('.context-menu [role="menuitem"]').last().click();
      await expect(page.locator('.shortcuts-table')).toBeVisible();
      await page.screenshot({ path: screenshotPath(`till-shortcuts-${lang}-${theme}.png`) });
    });
  }
}

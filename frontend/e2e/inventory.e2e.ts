import { expect, test, type Page } from '@playwright/test';
import { join } from 'node:path';
import type { Product } from '../src/lib/types';
import { bridge, openPage, saveProduct, screenshots, uniqueCode, uniqueTag, untilStill } from './store';
import { openTill, rows as cartRows, scan } from './till';

test('inventory: search by name or barcode, sort by each column, focus on entry', async ({
  page,
  request,
}) => {
  const tag = uniqueTag('inv');
  const codes = [uniqueCode(), uniqueCode(), uniqueCode()];
  await saveProduct(request, {
    name: `${tag} banana`,
    cost_price: 50,
    sell_price: 70,
    barcodes: [codes[0]],
    in_quick_sell: true,
  });
  await saveProduct(request, {
    name: `${tag} Apple`,
    cost_price: 120,
    sell_price: 150,
    barcodes: [codes[1]],
  });
  await saveProduct(request, {
    name: `${tag} apple`,
    cost_price: 12.25,
    sell_price: 150,
    barcodes: [codes[2]],
  });

  await openPage(page);
  await page.keyboard.press('Control+2');
  const search = page.getByPlaceholder('Search by name or barcode...');
  await expect(search).toBeFocused();
  await search.fill(tag.toUpperCase());

  const names = page.locator('.inventory-tr .product-name-cell');
  const header = (label: string) => page.locator('th.sortable', { hasText: label });
  const indicators = page.locator('.sort-indicator');
  // Names equal but for letter case keep the catalogue's order.
  await expect(names).toHaveText([`${tag} Apple`, `${tag} apple`, `${tag} banana`]);
  await expect(header('Product Name')).toHaveText('Product Name▲');
  await expect(indicators).toHaveCount(1);

  for (const [label, expected, arrow] of [
    ['Cost Price', ['apple', 'banana', 'Apple'], '▲'],
    ['Cost Price', ['Apple', 'banana', 'apple'], '▼'],
    ['Sell Price', ['banana', 'Apple', 'apple'], '▲'],
    ['Quick Sell', ['Apple', 'apple', 'banana'], '▲'],
    ['Quick Sell', ['banana', 'Apple', 'apple'], '▼'],
    ['Product Name', ['Apple', 'apple', 'banana'], '▲'],
  ] as const) {
    await header(label).click();
    await expect(names).toHaveText(expected.map((name) => `${tag} ${name}`));
    await expect(header(label).locator('.sort-indicator')).toHaveText(arrow);
    await expect(indicators).toHaveCount(1);
  }

  const row = (name: string) =>
    page.locator('.inventory-tr', {
      has: page.locator('.product-name-cell', { hasText: new RegExp(`^${tag} ${name}$`) }),
    });
  await expect(row('apple').locator('td')).toHaveText([
    `${tag} apple`,
    codes[2],
    '12.25 DA',
    '150 DA',
    '-',
    '-',
  ]);
  await expect(row('banana').locator('td').nth(5).locator('svg[data-icon="check"]')).toHaveCount(1);

  await search.fill(codes[2].slice(-6));
  await expect(names).toHaveText([`${tag} apple`]);
  // Spaces around the text count, except for the test of a blank search.
  await search.fill(`${tag} `);
  await expect(names).toHaveText([`${tag} Apple`, `${tag} apple`, `${tag} banana`]);
  await search.fill(` ${tag}`);
  await expect(names).toHaveCount(0);
  await search.fill(`${tag}zzz`);
  await expect(page.locator('.inventory-tr')).toHaveCount(0);
  await expect(page.locator('.inventory-table thead tr')).toHaveCount(1);
  await search.fill('   ');
  await expect(page.locator('.inventory-tr')).not.toHaveCount(0);

  // Leaving the view forgets its search and order.
  await page.keyboard.press('Control+1');
  await page.keyboard.press('Control+2');
  await expect(search).toHaveValue('');
  await expect(header('Product Name')).toHaveText('Product Name▲');
});

test('inventory: the open product is highlighted and its row follows a save', async ({ page, request }) => {
  const tag = uniqueTag('row');
  await saveProduct(request, { name: `${tag} a`, cost_price: 10, sell_price: 20, barcodes: [uniqueCode()] });
  await saveProduct(request, { name: `${tag} b`, cost_price: 30, sell_price: 40, barcodes: [uniqueCode()] });
  await openPage(page);
  await page.keyboard.press('Control+2');
  await page.getByPlaceholder('Search by name or barcode...').fill(tag);
  await page.locator('th.sortable', { hasText: 'Cost Price' }).click();

  const rows = page.locator('.inventory-tr');
  await rows.first().click();
  await expect(page.locator('.editor-title')).toHaveText('Edit Product');
  await expect(rows.first()).toHaveClass(/active/);
  await expect(rows.nth(1)).not.toHaveClass(/active/);

  await page.locator('#editor-cost').fill('35');
  await page.locator('#editor-sell').fill('45');
  await page.getByRole('button', { name: 'Save Product' }).click();
  await expect(page.locator('.editor-container')).toHaveCount(0);
  await expect(rows.locator('.product-name-cell')).toHaveText([`${tag} b`, `${tag} a`]);
  await expect(rows.nth(1)).toContainText('35 DA');
  await expect(rows.nth(1)).toContainText('45 DA');
  await expect(page.locator('.inventory-tr.active')).toHaveCount(0);
});

test('inventory: a long catalogue is drawn a page at a time and every row is reachable', async ({
  page,
  request,
}) => {
  const catalogue = (await bridge<unknown[]>(request, 'GetCatalog')).length;
  expect(catalogue).toBeGreaterThan(100);
  await openPage(page);
  await page.keyboard.press('Control+2');
  const rows = page.locator('.inventory-tr');
  await expect(rows).toHaveCount(100);
  await expect(async () => {
    await page.locator('.inventory-table-container').evaluate((list) => list.scrollTo(0, list.scrollHeight));
    await expect(rows).toHaveCount(catalogue, { timeout: 500 });
  }).toPass();
});

const header = (page: Page, column: string) => page.locator(`th[data-column="${column}"]`);

test('inventory: the stock and the barcode show, sort, and give way on a narrow window', async ({
  page,
  request,
}) => {
  const tag = uniqueTag('cols');
  const codes = [uniqueCode(), uniqueCode(), uniqueCode()];
  await saveProduct(request, {
    name: `${tag} a`,
    barcodes: [codes[2], codes[0]],
    track_stock: true,
    stock_qty: 12,
  });
  await saveProduct(request, {
    name: `${tag} b`,
    barcodes: [codes[1]],
    track_stock: true,
    stock_qty: 0.5,
    is_weighable: true,
  });
  await saveProduct(request, { name: `${tag} c`, barcodes: [codes[0].replace(/^29/, '28')] });
  await openPage(page);
  await page.keyboard.press('Control+2');
  await page.getByPlaceholder('Search by name or barcode...').fill(tag);
  const names = page.locator('.inventory-tr .product-name-cell');
  const cells = (column: number) => page.locator(`.inventory-tr td:nth-child(${column})`);
  await expect(cells(2)).toHaveText([`${codes[2]}+1`, codes[1], codes[0].replace(/^29/, '28')]);
  await expect(cells(5)).toHaveText(['12', '0.500 KG', '-']);

  // A stock not counted goes last both ways, as a product without a barcode does.
  for (const [column, expected] of [
    ['stock_qty', ['b', 'a', 'c']],
    ['stock_qty', ['a', 'b', 'c']],
    ['barcode', ['c', 'b', 'a']],
    ['barcode', ['a', 'b', 'c']],
  ] as const) {
    await header(page, column).click();
    await expect(names).toHaveText(expected.map((name) => `${tag} ${name}`));
  }

  for (const [width, barcode, stock] of [
    [1280, true, true],
    [900, false, true],
    [700, false, false],
  ] as const) {
    await page.setViewportSize({ width, height: 720 });
    await expect(header(page, 'barcode')).toBeVisible({ visible: barcode });
    await expect(cells(2).first()).toBeVisible({ visible: barcode });
    await expect(header(page, 'stock_qty')).toBeVisible({ visible: stock });
    await expect(header(page, 'cost_price')).toBeVisible();
  }
});

test('inventory: a selection is deleted at once after one confirmation, its cart lines with it', async ({
  page,
  request,
}) => {
  const tag = uniqueTag('del');
  const made: Product[] = [];
  for (const name of ['a', 'b', 'c']) {
    made.push(
      (await saveProduct(request, {
        name: `${tag} ${name}`,
        sell_price: 10,
        barcodes: [uniqueCode()],
      })) as Product,
    );
  }
  await openTill(page);
  await scan(page, made[0]!.barcodes![0]!);
  await scan(page, made[2]!.barcodes![0]!);
  await expect(cartRows(page)).toHaveCount(2);

  await page.keyboard.press('Control+2');
  await page.getByPlaceholder('Search by name or barcode...').fill(tag);
  const row = (name: string) => page.locator('.inventory-tr', { hasText: `${tag} ${name}` });
  await row('a').click({ modifiers: ['Control'] });
  await row('b').click({ modifiers: ['Control'] });
  const confirm = page.getByRole('alertdialog');

  // Keeping them changes nothing.
  await page.getByTestId('inventory-delete').click();
  await expect(confirm.locator('.modal-title')).toHaveText('Delete 2 product(s)?');
  await confirm.getByRole('button', { name: 'Keep them' }).click();
  await expect(confirm).toHaveCount(0);
  await expect(page.locator('.inventory-tr')).toHaveCount(3);

  await page.getByTestId('inventory-delete').click();
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(page.locator('.inventory-tr .product-name-cell')).toHaveText([`${tag} c`]);
  await expect(page.locator('.inventory-selection')).toHaveAttribute('data-selected', '0');
  const left = await bridge<Product[]>(
    request,
    'GetProducts',
    made.map((p) => p.id),
  );
  expect(left.map((p) => p.name)).toEqual([`${tag} c`]);

  await page.keyboard.press('Control+1');
  await expect(cartRows(page)).toHaveCount(1);
  await expect(cartRows(page)).toContainText(`${tag} c`);
});

for (const lang of ['fr', 'ar'] as const) {
  test(`screenshots: the inventory with its stock and barcode, a selection to delete, ${lang}`, async ({
    page,
    request,
  }) => {
    await page.setViewportSize({ width: 1280, height: 800 });
    const tag = uniqueTag('shot');
    for (const [name, stock] of [
      ['Huile 1 L', 24],
      ['سكر 1 كغ', 3],
      ['Thé vert', null],
    ] as const) {
      await saveProduct(request, {
        name: `${name} ${tag}`,
        cost_price: 100,
        sell_price: 130,
        barcodes: [uniqueCode()],
        track_stock: stock !== null,
        stock_qty: stock ?? 0,
      });
    }
    await openPage(page, lang);
    await page.keyboard.press('Control+2');
    await page.getByPlaceholder(/./).first().fill(tag);
    await expect(page.locator('.inventory-tr')).toHaveCount(3);
    await page
      .locator('.inventory-tr')
      .nth(0)
      .click({ modifiers: ['Control'] });
    await page
      .locator('.inventory-tr')
      .nth(1)
      .click({ modifiers: ['Control'] });
    await page.screenshot({ path: join(screenshots, `inventory-columns-${lang}.png`) });
    await page.getByTestId('inventory-delete').click();
    await untilStill(page.getByRole('alertdialog'));
    await page.screenshot({ path: join(screenshots, `inventory-delete-${lang}.png`) });
  });
}

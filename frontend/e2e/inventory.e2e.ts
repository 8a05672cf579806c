import { expect, test } from '@playwright/test';
import { bridge, openPage, saveProduct, uniqueCode, uniqueTag } from './store';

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
  await expect(row('apple').locator('td')).toHaveText([`${tag} apple`, '12.25 DA', '150 DA', '-']);
  await expect(row('banana').locator('td').nth(3).locator('svg[data-icon="check"]')).toHaveCount(1);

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

import { expect, test, type Page } from '@playwright/test';
import { translate } from '../src/lib/i18n';
import type { Product } from '../src/lib/types';
import { openPage } from './store';
import { call, ean, makeProduct, openTill, rows, salesOf, scan, screenshotPath } from './till';

// Five article digits of this run, so that a retry makes products of its own.
const article = () => String(Date.now() % 100000).padStart(5, '0');

async function saveLayouts(page: Page, text: string): Promise<void> {
  await page.keyboard.press('Control+,');
  const field = page.getByRole('textbox', { name: 'Scale label layouts' });
  await field.fill(text);
  await field.locator('xpath=ancestor::section').getByRole('button', { name: 'Save' }).click();
}

test('scale labels: a weight and a price label sell their product; exact codes come first', async ({
  page,
}) => {
  await openTill(page);
  const item = article();
  const olives = await makeProduct(page, {
    name: 'Olives vertes',
    cost_price: 700,
    sell_price: 1200,
    is_weighable: true,
    barcodes: [ean(`21${item}00000`)],
  });
  const cheese = await makeProduct(page, {
    name: 'Fromage rouge',
    cost_price: 600,
    sell_price: 980,
    is_weighable: true,
    barcodes: [ean(`22${item}00000`)],
  });
  // A code that fits a layout but that a product carries as it is stays that product.
  const exact = await makeProduct(page, { name: 'Exact', barcodes: [ean(`21${item}01000`)] });
  await openTill(page);

  try {
    await saveLayouts(page, '21IIIIIWWWWWC\n22IIIIIPPPPP\n');
    await expect(page.getByRole('alert')).toHaveText('Line 2: a layout has 13 characters');
    // Each line fits, but not their number: the backend's refusal, in the page's words.
    await saveLayouts(page, '21IIIIIWWWWWC\n'.repeat(9));
    await expect(page.getByRole('alert')).toHaveText('At most 8 scale label layouts, not 9.');
    await saveLayouts(page, '21IIIIIWWWWWC\n22IIIIIPPPPPC 2');
    await expect(page.getByRole('status')).toHaveText('Scale label layouts saved.');
    await page.keyboard.press('Escape');

    // 1.250 kg of olives; 123.45 DA of cheese at 980 DA/kg.
    await scan(page, ean(`21${item}01250`));
    await expect(rows(page).first()).toContainText('Olives vertes');
    await expect(rows(page).locator('.qty-display-btn')).toHaveText('1.250 KG');
    await scan(page, ean(`22${item}12345`));
    await expect(rows(page)).toHaveCount(2);
    await expect(rows(page).first()).toContainText('Fromage rouge');
    await scan(page, ean(`21${item}01000`));
    await expect(rows(page)).toHaveCount(3);
    await expect(rows(page).first()).toContainText('Exact');

    // A label whose article no product has: the product to make is its base code.
    const other = String((Number(item) + 1) % 100000).padStart(5, '0');
    await scan(page, ean(`21${other}00500`));
    await expect(page.locator('.modal-content', { hasText: 'Product Not Found' })).toContainText(
      ean(`21${other}00000`),
    );
    await page.keyboard.press('Escape');

    await page.keyboard.press('Space');
    await expect(rows(page)).toHaveCount(0);
    const [sale] = await salesOf(page, cheese.id);
    const line = sale!.items!.find((i) => i.product_id === cheese.id)!;
    expect(Math.round(line.quantity * line.sell_price * 100)).toBe(12345);
    expect(sale!.items!.find((i) => i.product_id === olives.id)!.quantity).toBe(1.25);
    expect(sale!.items!.find((i) => i.product_id === exact.id)!.quantity).toBe(1);
  } finally {
    await call(page, 'SaveScaleLabels', []);
  }
});

test('scale labels: the editor makes a product sold by a weight label from its item code', async ({
  page,
}) => {
  await openTill(page);
  const item = article();
  const name = `Viande hachée ${item}`;
  try {
    await saveLayouts(page, '22IIIIIPPPPPC 2\n21IIIIIWWWWWC');
    await expect(page.getByRole('status')).toHaveText('Scale label layouts saved.');
    await page.keyboard.press('Escape');

    // A new product without a code of its own: the editor gives it an in-store one.
    await page.keyboard.press('Control+2');
    await page.getByRole('button', { name: 'Add Product' }).click();
    await page.getByText('Product with no barcode').click();
    await expect(page.locator('.editor-title')).toHaveText('Add Product');
    await page.locator('#editor-name').fill(name);
    await page.locator('#editor-cost').fill('900');
    await page.locator('#editor-sell').fill('1400');

    await page.getByRole('button', { name: 'Sold by a scale label' }).click();
    const dialog = page.getByRole('dialog', { name: 'Sold by a scale label' });
    const itemCode = dialog.getByLabel('Item code');
    await expect(itemCode).toBeFocused();
    await expect(itemCode).toHaveAttribute('placeholder', '5 digits');
    await expect(dialog.getByRole('status')).toHaveCount(0);
    await dialog.getByLabel('Label layout').selectOption('21IIIIIWWWWWC');
    await expect(dialog.getByRole('status')).toHaveText(
      'A weight label: the product will be sold by weight.',
    );
    await page.screenshot({ path: screenshotPath('editor-scale-label.png') });

    for (const [typed, refusal] of [
      ['1234', 'The item code has 5 digits.'],
      ['12a45', 'The item code holds digits only.'],
    ]) {
      await itemCode.fill(typed);
      await itemCode.press('Enter');
      await expect(dialog.getByRole('alert')).toHaveText(refusal);
    }
    await itemCode.fill(` ${item} `);
    await itemCode.press('Enter');
    await expect(dialog).toHaveCount(0);
    const baseCode = ean(`21${item}00000`);
    await expect(page.locator('.barcode-list-item')).toHaveCount(2);
    await expect(page.locator('.barcode-list-item').last()).toHaveText(baseCode);
    await expect(page.getByLabel('Sell by Weight (KG)')).toBeChecked();
    await page.getByRole('button', { name: 'Save Product' }).click();
    await expect(page.locator('.editor-container')).toHaveCount(0);

    await page.keyboard.press('Control+1');
    await scan(page, ean(`21${item}00735`));
    await expect(rows(page).first()).toContainText(name);
    await expect(rows(page).locator('.qty-display-btn')).toHaveText('0.735 KG');
    const product = await call<Product>(page, 'GetProductByBarcode', baseCode);
    expect([product.name, product.is_weighable]).toEqual([name, true]);
  } finally {
    await call(page, 'SaveScaleLabels', []);
  }
});

for (const lang of ['fr', 'ar'] as const) {
  for (const theme of ['light', 'dark'] as const) {
    test(`screenshots: the scale label dialog, ${lang}, ${theme}`, async ({ page }) => {
      await openTill(page);
      const name = `Fromage ${article()}`;
      await makeProduct(page, { name });
      await call(page, 'SaveScaleLabels', [
        { pattern: '22IIIIIPPPPPC', price_decimals: 0 },
        { pattern: '21IIIIIWWWWWC', price_decimals: 0 },
      ]);
      try {
        await openPage(page, lang, theme);
        await page.keyboard.press('Control+2');
        await page.locator('.inventory-search-wrapper input').fill(name);
        await page.locator('.inventory-tr', { hasText: name }).click();
        await page.getByRole('button', { name: translate(lang, 'scale_code_action') }).click();
        await page.locator('#scale-code-layout').selectOption('21IIIIIWWWWWC');
        await page.locator('#scale-code-item').fill('12a45');
        await page.keyboard.press('Enter');
        await expect(page.getByRole('alert')).toBeVisible();
        await page.screenshot({ path: screenshotPath(`editor-scale-label-${lang}-${theme}.png`) });
      } finally {
        await call(page, 'SaveScaleLabels', []);
      }
    });
  }
}

// Two products sold by price labels, their labels scanned into the cart.
async function labelledProducts(page: Page) {
  const item = article();
  const other = String((Number(item) + 1) % 100000).padStart(5, '0');
  const lamb = await makeProduct(page, {
    name: 'لحم غنم (ميزان)',
    cost_price: 900,
    sell_price: 1400,
    is_weighable: true,
    barcodes: [ean(`22${item}00000`)],
  });
  const parsley = await makeProduct(page, {
    name: 'Persil frais',
    cost_price: 150,
    sell_price: 290,
    is_weighable: true,
    barcodes: [ean(`22${other}00000`)],
  });
  const labels = [ean(`22${item}52350`), ean(`22${item}99900`), ean(`22${other}00870`)];
  return { lamb, parsley, labels };
}

test('price labels: each a line at its printed price, never merged, kept across a restart, recorded as printed', async ({
  page,
}) => {
  await openTill(page);
  await call(page, 'SaveScaleLabels', [{ pattern: '22IIIIIPPPPPC', price_decimals: 2 }]);
  try {
    const { lamb, parsley, labels } = await labelledProducts(page);
    await openTill(page);
    for (const [i, code] of labels.entries()) {
      await scan(page, code);
      await expect(rows(page)).toHaveCount(i + 1);
    }
    const amounts = rows(page).locator('.price-display');
    const quantities = rows(page).locator('.qty-label');
    await expect(amounts).toHaveText(['8.70 DA', '999 DA', '523.50 DA']);
    await expect(quantities).toHaveText(['0.030 KG', '0.714 KG', '0.374 KG']);
    await expect(page.locator('.cart-total')).toHaveText('1531.20 DA');
    // The label's quantity is its price's: + and -, a typed quantity and a click leave it.
    await expect(rows(page).first()).toHaveClass(/active/);
    for (const key of ['+', '-', '=']) await page.keyboard.press(key);
    await scan(page, '3');
    await quantities.first().click();
    await expect(page.locator('.modal-overlay')).toHaveCount(0);
    await expect(amounts).toHaveText(['8.70 DA', '999 DA', '523.50 DA']);

    // The lines survive a restart, each its own.
    await page.reload();
    await page
      .getByRole('dialog', { name: 'Unfinished cart' })
      .getByRole('button', { name: 'Restore' })
      .click();
    await expect(amounts).toHaveText(['8.70 DA', '999 DA', '523.50 DA']);
    await expect(page.locator('.cart-total')).toHaveText('1531.20 DA');

    await page.keyboard.press('Space');
    await expect(rows(page)).toHaveCount(0);
    const [sale] = await salesOf(page, lamb.id);
    expect(sale!.total_price).toBe(1531.2);
    const lines = sale!.items!.map((i) => [i.product_id, Math.round(i.quantity * i.sell_price * 100) / 100]);
    expect(lines.sort()).toEqual(
      [
        [lamb.id, 523.5],
        [lamb.id, 999],
        [parsley.id, 8.7],
      ].sort(),
    );
  } finally {
    await call(page, 'SaveScaleLabels', []);
  }
});

for (const lang of ['fr', 'ar'] as const) {
  for (const theme of ['light', 'dark'] as const) {
    test(`screenshots: price label lines in the cart, ${lang}, ${theme}`, async ({ page }) => {
      await openTill(page);
      await call(page, 'SaveScaleLabels', [{ pattern: '22IIIIIPPPPPC', price_decimals: 2 }]);
      try {
        const { labels } = await labelledProducts(page);
        await openPage(page, lang, theme);
        await expect(page.locator('main[data-view="cart"]')).toBeVisible();
        for (const [i, code] of labels.entries()) {
          await scan(page, code);
          await expect(rows(page)).toHaveCount(i + 1);
        }
        await page.screenshot({ path: screenshotPath(`till-price-labels-${lang}-${theme}.png`) });
      } finally {
        await call(page, 'SaveScaleLabels', []);
      }
    });
  }
}

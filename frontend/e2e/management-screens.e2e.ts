import { expect, test, type Page } from '@playwright/test';
import { join } from 'node:path';
import { bridge, openPage, saveProduct, screenshots, uniqueCode, uniqueTag } from './store';

// Screenshots of the management screens in both languages and themes, for a person
// to look at; the assertions only make sure each screen is fully drawn first.

let client = '';

test.beforeAll(async ({ request }) => {
  const tag = uniqueTag('shot');
  client = `محمد ${tag}`;
  const product = await saveProduct(request, {
    name: `حليب ${tag}`,
    cost_price: 90,
    sell_price: 100,
    barcodes: [uniqueCode(), uniqueCode()],
    in_quick_sell: true,
    track_stock: true,
    stock_qty: 12,
  });
  const { id } = await bridge<{ id: number }>(request, 'SaveClient', client);
  const line = { product_id: product.id, name: product.name, quantity: 3, cost_price: 90, sell_price: 100 };
  await bridge(
    request,
    'ProcessSale',
    [line, { ...line, name: 'Tomates', quantity: 1.25, sell_price: 120 }],
    id,
  );
  await bridge(request, 'AddPayment', id, 150);
  await bridge(request, 'RecordDamage', product.id, 1, 'cassé');
  await bridge(request, 'ProcessReturn', product.id, 2, '');
});

async function settle(page: Page) {
  await expect(page.locator('.skeleton-line')).toHaveCount(0);
  await page.waitForTimeout(400);
}

for (const theme of ['light', 'dark']) {
  for (const lang of ['ar', 'en']) {
    test(`screenshots: management screens, ${theme}, ${lang}`, async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 800 });
      await openPage(page, lang, theme);
      const shot = (name: string) =>
        page.screenshot({ path: join(screenshots, `${name}-${theme}-${lang}.png`) });

      await page.keyboard.press('Control+2');
      await expect(page.locator('.inventory-tr').first()).toBeVisible();
      await settle(page);
      await shot('inventory');

      await page.locator('.inventory-search-wrapper input').fill('حليب shot');
      await page.locator('.inventory-tr').first().click();
      await page.locator('#editor-sell').fill('80');
      await settle(page);
      await shot('editor');
      await page.locator('.btn-save').click();
      await expect(page.locator('.modal-overlay')).toHaveCount(2);
      await settle(page);
      await shot('editor-price-warning');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Escape');

      await page.keyboard.press('Control+3');
      await page.locator('.clients-sidebar input').fill(client);
      await page.locator('.client-card').first().click();
      await expect(page.locator('.history-item')).toHaveCount(2);
      await settle(page);
      await shot('clients');

      await page.keyboard.press('Control+4');
      await expect(page.locator('.sale-card').first()).toBeVisible();
      await settle(page);
      await shot('statistics');
    });
  }
}

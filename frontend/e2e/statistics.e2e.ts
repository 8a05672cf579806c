import { expect, test } from '@playwright/test';
import { formatMoney } from '../src/lib/format';
import { bridge, openPage, saveProduct, uniqueCode, uniqueTag } from './store';

interface Summary {
  total_sales: number;
  total_revenue: number;
  total_profit: number;
}

const utcDay = (offsetDays: number) =>
  new Date(Date.now() + offsetDays * 86400000).toISOString().slice(0, 10);

test('statistics: sale, damage and return cards, totals, and the client badge', async ({ page, request }) => {
  const tag = uniqueTag('stats');
  const damaged = await saveProduct(request, {
    name: `${tag} eggs`,
    cost_price: 150,
    sell_price: 200,
    barcodes: [uniqueCode()],
  });
  const returned = await saveProduct(request, {
    name: `${tag} milk`,
    cost_price: 60,
    sell_price: 80,
    barcodes: [uniqueCode()],
  });
  const client = await bridge<{ id: number }>(request, 'SaveClient', `${tag} client`);
  await bridge(
    request,
    'ProcessSale',
    [{ product_id: returned.id, name: `${tag} milk`, quantity: 2.5, cost_price: 60, sell_price: 80 }],
    client.id,
  );
  await bridge(request, 'RecordDamage', damaged.id, 2, 'broken');
  await bridge(request, 'ProcessReturn', returned.id, 1, '');

  await openPage(page);
  await page.keyboard.press('Control+4');
  const totals = await bridge<Summary>(request, 'GetStatistics', '24h', utcDay(0), utcDay(0));
  await expect(page.locator('.stat-value')).toHaveText([
    String(totals.total_sales),
    formatMoney(totals.total_revenue),
    formatMoney(totals.total_profit),
  ]);
  await expect(page.locator('.stat-label')).toHaveText(['Sales', 'Revenue', 'Profit']);

  const damage = page.locator('.sale-card.damage-card', { hasText: tag });
  await expect(damage.locator('.damage-header')).toHaveText('Damaged Items - broken');
  await expect(damage.locator('.sale-item-row')).toHaveText(`${tag} eggs x2 -300 DA`);
  await expect(damage.locator('.sale-totals')).toHaveText('Loss -300 DA');
  await expect(damage.locator('.sale-price-total')).toHaveClass(/color-error/);
  await expect(damage.locator('.sale-date')).toHaveText(/^\d{2}\/\d{2}\/\d{4} \d{2}:\d{2}$/);

  const refund = page.locator('.sale-card.return-card', { hasText: tag });
  await expect(refund.locator('.return-header')).toHaveText('Returned Items');
  await expect(refund.locator('.sale-item-row')).toHaveText(`${tag} milk x1 -80 DA`);
  await expect(refund.locator('.sale-totals')).toHaveText('Refund -80 DA');

  const sale = page.locator('.sale-card:not(.damage-card):not(.return-card)', { hasText: tag });
  await expect(sale.locator('.sale-item-row')).toHaveText(`${tag} milk x2.500 200 DA`);
  await expect(sale.locator('.sale-totals')).toHaveText('Total 200 DA');
  await sale.locator('.client-badge').click();
  await expect(page.locator('main.main-view')).toHaveAttribute('data-view', 'clients');
  await expect(page.locator('.client-details-title')).toHaveText(`${tag} client`);
  await expect(page.locator('.client-details-balance')).toHaveText('200 DA');

  // Every visit starts again with the last 24 hours.
  await page.keyboard.press('Control+4');
  await page.getByRole('button', { name: '1 Month' }).click();
  await expect(page.getByRole('button', { name: '1 Month' })).toHaveClass(/active/);
  await page.keyboard.press('Control+1');
  await page.keyboard.press('Control+4');
  await expect(page.getByRole('button', { name: '24h' })).toHaveClass(/active/);
});

test('statistics: the custom range sends its dates and an empty period shows zeros', async ({ page }) => {
  await openPage(page);
  await page.keyboard.press('Control+4');
  await expect(page.locator('.skeleton-line')).toHaveCount(0);
  const asked = page.waitForRequest((r) => r.url().endsWith('/bridge/GetStatisticsTotals'));
  await page.getByRole('button', { name: 'Custom' }).click();
  expect((await asked).postDataJSON()).toEqual(['custom', utcDay(0), utcDay(0)]);
  const [start, end] = [page.getByLabel('Start date'), page.getByLabel('End date')];
  await expect(start).toHaveValue(utcDay(0));
  await expect(end).toHaveValue(utcDay(0));
  await expect(page.locator('.custom-date-to')).toHaveText('to');

  // A start after the end, or a year typed wrong, asks nothing and shows an empty period.
  const fault = page.locator('.custom-date-fault');
  await start.fill(utcDay(1));
  await expect(fault).toHaveText('The end is before the start');
  await expect(page.locator('.stats-list')).toHaveText('No sales found for this period.');
  await expect(page.locator('.stat-value')).toHaveText(['0', '0 DA', '0 DA']);
  await expect(page.locator('.stat-value').nth(2)).toHaveClass(/text-success/);
  await start.fill('9999-12-30');
  await expect(fault).toHaveText('Dates from 2000 to 2100');
  // Asked all the same, the backend refuses at once rather than walk the calendar.
  await expect(
    page.evaluate(() => window.go.main.App.GetSalesChart('custom', '9999-12-30', '9999-12-31')),
  ).rejects.toThrow('expected days from 2000-01-01 to 2100-12-31');

  await start.fill(utcDay(-7));
  await expect(page.locator('.sale-card').first()).toBeVisible();
  await expect(fault).toHaveCount(0);

  // Another period hides the dates but keeps them.
  await page.getByRole('button', { name: '7 Days' }).click();
  await expect(start).toHaveCount(0);
  await page.getByRole('button', { name: 'Custom' }).click();
  await expect(start).toHaveValue(utcDay(-7));
});

test('statistics: placeholders while loading; a late answer for an old period is not shown', async ({
  page,
}) => {
  let delayFirst = true;
  await page.route('**/bridge/GetStatisticsPage', async (route) => {
    if (delayFirst) {
      delayFirst = false;
      await new Promise((resolve) => setTimeout(resolve, 1500));
    }
    await route.continue();
  });
  await openPage(page);
  await page.keyboard.press('Control+4');
  await expect(page.locator('.stat-card .skeleton-line').first()).toBeVisible();
  await expect(page.locator('.sale-card.skeleton-card')).toHaveCount(3);

  // The last 24 hours are still on their way when a future day is chosen.
  await page.getByRole('button', { name: 'Custom' }).click();
  await page.getByLabel('Start date').fill(utcDay(1));
  await expect(page.locator('.stats-list')).toHaveText('No sales found for this period.');
  await page.waitForTimeout(2000);
  await expect(page.locator('.stats-list')).toHaveText('No sales found for this period.');
  await expect(page.locator('.stat-value')).toHaveText(['0', '0 DA', '0 DA']);
});

test('statistics: a long total label (French "Remboursement") never runs into the amount', async ({
  page,
  request,
}) => {
  const tag = uniqueTag('fr');
  const product = await saveProduct(request, {
    name: `${tag} oil`,
    sell_price: 155,
    barcodes: [uniqueCode()],
  });
  await bridge(
    request,
    'ProcessSale',
    [{ product_id: product.id, name: `${tag} oil`, quantity: 1, cost_price: 0, sell_price: 155 }],
    0,
  );
  await bridge(request, 'ProcessReturn', product.id, 1, '');
  for (const lang of ['fr', 'ar']) {
    await openPage(page, lang);
    await page.keyboard.press('Control+4');
    const card = page.locator('.sale-card.return-card', { hasText: tag });
    const label = card.locator('.sale-total-label');
    const amount = card.locator('.sale-price-total');
    await expect(amount).toHaveText('-155 DA');
    const [l, a] = [(await label.boundingBox())!, (await amount.boundingBox())!];
    // Apart on the line, whichever the writing direction.
    expect(l.x + l.width <= a.x + 0.5 || a.x + a.width <= l.x + 0.5).toBe(true);
    // The label's whole text fits its box.
    expect(await label.evaluate((e) => e.scrollWidth <= e.clientWidth)).toBe(true);
  }
});

test('statistics: the rows come a page at a time as the list scrolls, and every one is reached', async ({
  page,
  request,
}) => {
  const tag = uniqueTag('pages');
  const product = await saveProduct(request, {
    name: `${tag} tea`,
    cost_price: 10,
    sell_price: 15,
    barcodes: [uniqueCode()],
  });
  const line = { product_id: product.id, name: product.name, quantity: 1, cost_price: 10, sell_price: 15 };
  for (let i = 0; i < 230; i += 1) await bridge(request, 'ProcessSale', [line], 0);
  const expected = (await bridge<{ sales: unknown[] }>(request, 'GetStatistics', '24h', '', '')).sales.length;
  expect(expected).toBeGreaterThan(230);

  const pages: string[] = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/bridge/GetStatisticsPage')) pages.push(String(r.postDataJSON()[3]));
  });
  await openPage(page);
  await page.keyboard.press('Control+4');
  const cards = page.locator('.stats-list .sale-card');
  await expect(cards).toHaveCount(100);
  await expect(cards.first()).toContainText(tag);
  for (let shown = 100; shown < expected; shown = Math.min(shown + 100, expected)) {
    await cards.last().scrollIntoViewIfNeeded();
    await expect(cards).toHaveCount(Math.min(shown + 100, expected));
  }
  // The first page starts at the top; each next one where the last ended, once.
  expect(pages[0]).toBe('');
  expect(new Set(pages).size).toBe(pages.length);
  expect(pages.length).toBe(Math.ceil(expected / 100));
});

import { expect, test, type Page } from '@playwright/test';
import { join } from 'node:path';
import type { SalesChart, TopProducts } from '../src/lib/types';
import { openPage, screenshots, uniqueTag, untilStill } from './store';
import { call, makeProduct } from './till';

// The chart and the top products above the statistics' rows, for each period, as the
// store sums them.

const groups = (page: Page) => page.locator('.sales-chart .chart-group');

async function statistics(page: Page, lang = 'en', theme = 'light'): Promise<void> {
  await openPage(page, lang, theme);
  await page.keyboard.press('Control+4');
  await expect(page.locator('main[data-view="statistics"]')).toBeVisible();
  await expect(page.locator('.sales-chart')).toBeVisible();
}

test('the chart draws the store’s points for each period, with the part sold on credit and the top products', async ({
  page,
}) => {
  await openPage(page);
  const milk = await makeProduct(page, { name: uniqueTag('Milk'), cost_price: 60, sell_price: 80 });
  const client = await call<{ id: number }>(page, 'SaveClient', uniqueTag('Karim'));
  // Enough to come first among what the other tests sell.
  const line = { product_id: milk.id, name: milk.name, quantity: 300, cost_price: 60, sell_price: 80 };
  await call(page, 'ProcessSale', [line], 0, '');
  await call(page, 'ProcessSale', [line], client.id, '');

  await statistics(page);
  for (const period of ['24h', '7d', '1m'] as const) {
    if (period !== '24h')
      await page.locator('.btn-period', { hasText: period === '7d' ? '7 Days' : '1 Month' }).click();
    const chart = await call<SalesChart>(page, 'GetSalesChart', period, '', '');
    await expect(groups(page)).toHaveCount(chart.points.length);
    const sales = chart.points.reduce((s, p) => s + p.sales, 0);
    const credit = chart.points.reduce((s, p) => s + p.credit, 0);
    await expect(page.locator('.sales-chart-credit')).toHaveText(
      `On credit: ${Math.round((credit / sales) * 100)}% of sales`,
    );
    // This hour's or today's bars stand, and the axis is labelled sparingly.
    const last = groups(page).last();
    expect(Number(await last.locator('.bar-revenue').getAttribute('height'))).toBeGreaterThan(0);
    expect(Number(await last.locator('.bar-profit').getAttribute('height'))).toBeGreaterThan(0);
    const labels = page.locator('.sales-chart .chart-label');
    expect(await labels.count()).toBeLessThanOrEqual(8);
    await expect(labels.first()).toHaveText(period === '24h' ? /^\d\dh$/ : /^\d\d\/\d\d$/);
  }

  // The products that brought the most, by revenue then by profit, as the store ranks them.
  const top = await call<TopProducts>(page, 'GetTopProducts', '1m', '', '');
  const names = page.locator('.top-product-name');
  await expect(names).toHaveText(top.by_revenue.map((p) => p.name));
  await page.locator('.top-products-choice').getByRole('button', { name: 'By profit' }).click();
  await expect(names).toHaveText(top.by_profit.map((p) => p.name));
  await expect(
    page.locator('.top-product', { hasText: milk.name }).locator('.top-product-revenue'),
  ).toHaveText('48000 DA');

  // A custom period of a whole year is drawn by the month.
  await page.locator('.btn-period', { hasText: 'Custom' }).click();
  await page.getByLabel('Start date').fill('2026-01-01');
  await page.getByLabel('End date').fill('2026-12-31');
  await expect(groups(page)).toHaveCount(12);
  await expect(page.locator('.sales-chart .chart-label').first()).toHaveText('01/2026');
});

for (const theme of ['light', 'dark']) {
  for (const lang of ['ar', 'fr', 'en']) {
    test(`screenshot: the chart of the last 7 days, ${lang}, ${theme}`, async ({ page }) => {
      await page.setViewportSize({ width: 1366, height: 768 });
      await statistics(page, lang, theme);
      await page.locator('.btn-period').nth(1).click();
      await expect(groups(page)).toHaveCount(8);
      await untilStill(page.locator('main[data-view="statistics"]'));
      // The legend's texts stay on their line beside the credit share.
      const legend = await page.locator('.sales-chart-legend').boundingBox();
      expect(legend!.height).toBeLessThan(30);
      await page.screenshot({ path: join(screenshots, `chart-${lang}-${theme}.png`) });
    });
  }
}

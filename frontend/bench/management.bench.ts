import { expect, test, type Page } from '@playwright/test';
import { installTimer, marks, timed } from './paintTimer';

// How fast the management screens answer with a big shop: ten thousand products in the
// inventory, a month of thirty thousand sales in the statistics. Each figure is the
// time from the user's action to the next frame painted after the screen changed,
// printed beside a bare bridge round trip measured in the same run.

const PRODUCTS = 10_000;
const SALES = 30_000;

function stats(samples: number[]): string {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms (n=${sorted.length})`;
}

async function bridgeRoundTrip(page: Page, name: string, args: unknown[], rounds: number): Promise<number[]> {
  return page.evaluate(
    async ([operation, operationArgs, n]) => {
      const app = (
        window as unknown as { go: { main: { App: Record<string, (...a: unknown[]) => Promise<unknown>> } } }
      ).go.main.App;
      const times: number[] = [];
      for (let i = 0; i < n; i++) {
        const t0 = performance.now();
        await app[operation](...operationArgs);
        times.push(performance.now() - t0);
      }
      return times;
    },
    [name, args, rounds] as const,
  );
}

// The store was filled before the devserver started (tallyforge-page-shop).
test('management screens with ten thousand products and thirty thousand sales', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.addInitScript(() => localStorage.setItem('lang', 'en'));
  await page.goto('/');
  const version = await bridgeRoundTrip(page, 'GetVersion', [], 200);

  // Inventory: a keystroke in the search field, then a click on a column header.
  await page.keyboard.press('Control+2');
  await expect(page.locator('.inventory-tr').first()).toHaveText(/^Produit 00000/);
  const products = await page.evaluate(async () => {
    const app = (window as unknown as { go: { main: { App: { GetCatalog(): Promise<unknown[]> } } } }).go.main
      .App;
    return (await app.GetCatalog()).length;
  });
  expect(products).toBeGreaterThanOrEqual(PRODUCTS);
  await installTimer(page, '.inventory-table tbody', `document.querySelector('.inventory-tr')`);
  const search = page.getByPlaceholder('Search by name or barcode...');
  // Digits that the first rows do not carry (every code starts 29), so that each key
  // changes the table.
  for (let round = 0; round < 8; round++) {
    for (const digit of '1345678') {
      await timed(page, () => search.press(digit));
      await timed(page, () => search.press('Backspace'));
    }
  }
  const keystrokes = await marks(page);
  await page.evaluate(() => ((window as unknown as { benchMarks: number[] }).benchMarks = []));
  const headers = ['Cost Price', 'Sell Price', 'Quick Sell', 'Product Name'];
  for (let i = 0; i < 60; i++) {
    await timed(page, () => page.locator('th.sortable', { hasText: headers[i % headers.length] }).click());
  }
  const sorts = await marks(page);

  // Statistics: "1 Month" from an empty custom period, so that every click redraws.
  await page.keyboard.press('Control+4');
  await page.getByRole('button', { name: 'Custom' }).click();
  const future = new Date(Date.now() + 86400000).toISOString().slice(0, 10);
  await page.getByLabel('Start date').fill(future);
  await expect(page.locator('.stats-list')).toHaveText('No sales found for this period.');
  await installTimer(
    page,
    '.stats-list',
    `document.querySelector('.stats-list .sale-card:not(.skeleton-card)')`,
  );
  for (let i = 0; i < 5; i++) {
    await timed(page, () => page.getByRole('button', { name: '1 Month' }).click());
    await expect(page.locator('.stat-value').first()).toHaveText(String(SALES));
    await page.getByRole('button', { name: 'Custom' }).click();
    await expect(page.locator('.stats-list')).toHaveText('No sales found for this period.');
  }
  const month = await marks(page);
  const monthCall = await bridgeRoundTrip(page, 'GetStatistics', ['1m', future, future], 5);
  await page.getByRole('button', { name: '1 Month' }).click();
  await expect(page.locator('.stat-value').first()).toHaveText(String(SALES));
  const cards = await page.locator('.sale-card').count();

  console.log(
    [
      `bare bridge round trip (GetVersion):         ${stats(version)}`,
      `inventory keystroke -> painted table (${products} products): ${stats(keystrokes)}`,
      `inventory header click -> re-sorted table:   ${stats(sorts)}`,
      `GetStatistics 1m alone (${SALES} sales):  ${stats(monthCall)}`,
      `"1 Month" click -> painted statistics:       ${stats(month)}`,
      `sale cards drawn before scrolling:           ${cards}`,
    ].join('\n'),
  );
});

import { expect, test, type Page } from '@playwright/test';
import { installTimer, timed } from './paintTimer';

// A period chosen in the statistics view → its totals, chart, top products and first sale
// cards all painted, over a store of a busy year (365,000 sales), for 24 hours, a month
// and the whole year. Beside it, the same figures asked of the backend alone, side by
// side as the page asks for them: the floor of the page's part.

const ROUNDS = 5;

function stats(samples: number[]): string {
  const sorted = [...samples].sort((a, b) => a - b);
  return `median ${sorted[Math.floor(sorted.length / 2)]!.toFixed(0)} ms, max ${sorted.at(-1)!.toFixed(0)} ms`;
}
const median = (samples: number[]) => [...samples].sort((a, b) => a - b)[Math.floor(samples.length / 2)]!;

// From the click or the date's change that picks a period to the frame painted once
// every part shows the new period: no skeleton left, a sale card, a product in the top
// list and a bar of the chart with a height.
const EVERY_PART_PAINTED = `document.querySelector('.skeleton-card') === null &&
  document.querySelector('.stats-list .sale-card') !== null &&
  document.querySelector('.top-products-list li') !== null &&
  [...document.querySelectorAll('.sales-chart rect.bar-revenue')].some(
    (bar) => Number(bar.getAttribute('height')) > 0)`;

// The four calls the view makes for a period, sent together, until the last answer.
async function backendAlone(page: Page, args: string[]): Promise<number[]> {
  return page.evaluate(
    async ([period, start, end, rounds]) => {
      const app = (
        window as unknown as { go: { main: { App: Record<string, (...a: unknown[]) => Promise<unknown>> } } }
      ).go.main.App;
      const times: number[] = [];
      for (let i = 0; i < Number(rounds); i++) {
        const t0 = performance.now();
        await Promise.all([
          app.GetStatisticsTotals!(period, start, end),
          app.GetSalesChart!(period, start, end),
          app.GetTopProducts!(period, start, end),
          app.GetStatisticsPage!(period, start, end, '', 100),
        ]);
        times.push(performance.now() - t0);
      }
      return times;
    },
    [...args, String(ROUNDS)] as const,
  );
}

test('statistics of a busy year', async ({ page }) => {
  test.skip(!process.env.TALLYFORGE_FILL_SALES, 'needs the year filled in by tallyforge-page-shop');
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.addInitScript(() => localStorage.setItem('lang', 'en'));
  await page.goto('/');
  await page.keyboard.press('Control+4');
  await expect(page.locator('.stats-list .sale-card').first()).toBeVisible({ timeout: 120_000 });

  const day = (offset: number) => new Date(Date.now() + offset * 86400000).toISOString().slice(0, 10);
  const yearStart = day(-364);
  const today = day(0);
  const future = day(1);
  // An empty period between rounds, so that each pick draws every part anew.
  const empty = async () => {
    await page.getByRole('button', { name: 'Custom' }).click();
    await page.getByLabel('Start date').fill(future);
    await page.getByLabel('End date').fill(future);
    await expect(page.locator('.stats-list')).toHaveText('No sales found for this period.');
  };
  await installTimer(page, 'body', EVERY_PART_PAINTED, ['click', 'change']);

  const painted: Record<string, number[]> = { '24h': [], '1 Month': [], year: [] };
  for (let i = 0; i < ROUNDS; i++) {
    for (const name of ['24h', '1 Month'] as const) {
      await empty();
      painted[name]!.push(await timed(page, () => page.getByRole('button', { name }).click()));
    }
    await empty();
    await page.getByLabel('End date').fill(today);
    painted.year!.push(await timed(page, () => page.getByLabel('Start date').fill(yearStart)));
  }

  const alone = {
    '24h': await backendAlone(page, ['24h', '', '']),
    '1 Month': await backendAlone(page, ['1m', '', '']),
    year: await backendAlone(page, ['custom', yearStart, today]),
  };
  console.log(
    Object.entries(painted)
      .map(([name, times]) => {
        const backend = alone[name as keyof typeof alone];
        return [
          `${name}: pick -> every part painted ${stats(times)} (target 300 ms for the year)`,
          `${name}: the four calls alone, side by side ${stats(backend)}; page ${(median(times) / median(backend)).toFixed(2)}x`,
        ].join('\n');
      })
      .join('\n'),
  );
});

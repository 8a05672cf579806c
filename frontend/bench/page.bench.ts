import { test, type Page } from '@playwright/test';
import type { Product } from '../src/lib/types';
import { call, digitKey, ean, makeProduct, openTill, pressKeys } from '../e2e/till';

// Figures of the till with a catalogue of 10,000 products, each beside a bare bridge
// round trip (GetVersion) measured in the same run.
// TALLYFORGE_BENCH_PRODUCTS makes a smaller catalogue for a quick look.
const PRODUCTS = Number(process.env.TALLYFORGE_BENCH_PRODUCTS ?? 10_000);
const SCANS = 100;

function quantile(values: number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function summary(values: number[]): string {
  return `median ${quantile(values, 0.5).toFixed(1)} ms, p95 ${quantile(values, 0.95).toFixed(1)} ms`;
}

function ratios(values: number[], floor: number[]): string {
  const ratio = (q: number) => (quantile(values, q) / quantile(floor, q)).toFixed(2);
  return `median ×${ratio(0.5)}, p95 ×${ratio(0.95)}`;
}

type Timing = { enter: number; answer: number; paint: number };

// Types a code as a scanner at 10 ms a key, then Enter.
async function scanCode(page: Page, code: string): Promise<void> {
  await pressKeys(
    page,
    [...code, 'Enter'].map((d) => (d === 'Enter' ? { key: 'Enter', code: 'Enter' } : digitKey(d, 'us'))),
    10,
  );
}

test(`till with ${PRODUCTS} products`, async ({ page }) => {
  await openTill(page);
  // A store filled beforehand (TALLYFORGE_FILL_BIN) already holds the catalogue; only
  // what is missing is made through the bridge, which is slow.
  const codes: string[] = await page.evaluate(async () =>
    ((await window.go.main.App.GetCatalog()) ?? []).flatMap((p) => p.barcodes ?? []),
  );
  const started = Date.now();
  for (let i = codes.length; i < PRODUCTS; i += 4) {
    const batch = await Promise.all(
      Array.from({ length: Math.min(4, PRODUCTS - i) }, (_, k) =>
        makeProduct(page, { name: `Bench ${i + k}`, in_quick_sell: (i + k) % 50 === 0 }),
      ),
    );
    codes.push(...batch.map((p) => p.barcodes![0]));
  }
  console.log(
    `catalogue of ${codes.length} products ready in ${((Date.now() - started) / 1000).toFixed(0)} s`,
  );

  // Labels of a weight layout for one product the exact scans never reach: its line is
  // new to the cart on every label scan.
  const scanned = new Set(Array.from({ length: SCANS }, (_, i) => codes[(i * 7) % codes.length]));
  const weighed = await call<Product>(
    page,
    'GetProductByBarcode',
    codes.find((c) => !scanned.has(c)),
  );
  await call(page, 'SaveScaleLabels', [{ pattern: '21IIIIIWWWWWC', price_decimals: 0 }]);
  await call(page, 'SaveProduct', {
    ...weighed,
    is_weighable: true,
    barcodes: [...(weighed.barcodes ?? []), ean('211234500000')],
  });
  await openTill(page);

  // The floor: a bare bridge call.
  const floor = await page.evaluate(async () => {
    const times: number[] = [];
    for (let i = 0; i < 100; i++) {
      const t = performance.now();
      await window.go.main.App.GetVersion();
      times.push(performance.now() - t);
    }
    return times;
  });

  // Each scan: Enter's key event, the lookup's answer, the frame that shows the new line.
  await page.evaluate(() => {
    const w = window as unknown as { bench: Timing[] };
    w.bench = [];
    window.addEventListener(
      'keydown',
      (e) => e.key === 'Enter' && w.bench.push({ enter: e.timeStamp, answer: 0, paint: 0 }),
      true,
    );
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.name.includes('GetProductByBarcode'))
          w.bench[w.bench.length - 1].answer = (entry as PerformanceResourceTiming).responseEnd;
      }
    }).observe({ type: 'resource' });
    new MutationObserver(() => {
      const last = w.bench[w.bench.length - 1];
      if (last && !last.paint) requestAnimationFrame(() => (last.paint = performance.now()));
    }).observe(document.querySelector('.cart-list')!, { childList: true });
  });
  for (let i = 0; i < SCANS; i++) {
    await scanCode(page, codes[(i * 7) % codes.length]);
    await page.waitForFunction((n) => document.querySelectorAll('.cart-row-wrapper').length >= n, i + 1, {
      timeout: 10_000,
    });
  }
  const takeTimings = () =>
    page.evaluate(() => {
      const w = window as unknown as { bench: Timing[] };
      const taken = w.bench;
      w.bench = [];
      return taken;
    });
  const scans = await takeTimings();

  // Label scans into the same cart: a first lookup of the label that finds nothing, a
  // second of its base code, then the new line. Delete takes the selected line out again
  // once painted, for the next label to make it anew.
  const cartSize = await page.locator('.cart-row-wrapper').count();
  for (let i = 0; i < SCANS; i++) {
    await scanCode(page, ean(`2112345${String(100 + i * 13).padStart(5, '0')}`));
    await page.waitForFunction((n) => (window as unknown as { bench: Timing[] }).bench[n]?.paint > 0, i, {
      timeout: 10_000,
    });
    await page.keyboard.press('Delete');
    await page.waitForFunction((n) => document.querySelectorAll('.cart-row-wrapper').length === n, cartSize, {
      timeout: 10_000,
    });
  }
  const labelScans = await takeTimings();

  // Scanner at 5 ms a key: every code must land.
  const before = await page.locator('.cart-row-wrapper').count();
  for (let i = 0; i < 20; i++) {
    await pressKeys(
      page,
      [...codes[codes.length - 1 - i], 'Enter'].map((d) =>
        d === 'Enter' ? { key: 'Enter', code: 'Enter' } : digitKey(d, 'us'),
      ),
      5,
    );
  }
  await page.waitForTimeout(1000);
  const landed = (await page.locator('.cart-row-wrapper').count()) - before;

  // Quick-sell search: a keystroke to the frame that shows the tiles it selects.
  const search = page.locator('.editor-sidebar input');
  const searches: number[] = [];
  for (const text of [
    'Bench 1',
    'Bench 12',
    'Bench 123',
    'Bench 9',
    'Bench 99',
    'Bench 999',
    'Bench 5',
    'Bench 55',
    'Bench 555',
    'Bench 7',
  ]) {
    await search.fill(text.slice(0, -1));
    await page.waitForTimeout(50);
    const t = page.evaluate(
      () =>
        new Promise<number>((resolve) => {
          let start = 0;
          document
            .querySelector('.editor-sidebar input')!
            .addEventListener('keydown', (e) => (start = e.timeStamp), { once: true });
          new MutationObserver((_, observer) => {
            observer.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - start));
          }).observe(document.querySelector('.editor-sidebar')!, {
            childList: true,
            subtree: true,
            characterData: true,
          });
        }),
    );
    await search.press(text.slice(-1));
    searches.push(await t);
  }

  const exactPaints = scans.map((s) => s.paint - s.enter);
  const labelPaints = labelScans.map((s) => s.paint - s.enter);
  console.log(`bridge GetVersion round trip:     ${summary(floor)}`);
  console.log(`scan Enter to painted line:       ${summary(exactPaints)}`);
  console.log(`lookup answer to painted line:    ${summary(scans.map((s) => s.paint - s.answer))}`);
  console.log(`label scan Enter to painted line: ${summary(labelPaints)}`);
  console.log(`label answer to painted line:     ${summary(labelScans.map((s) => s.paint - s.answer))}`);
  console.log(`label scan against exact scan:    ${ratios(labelPaints, exactPaints)}`);
  console.log(`search keystroke to painted tiles: ${summary(searches)}`);
  console.log(`scanner at 5 ms a key: ${landed} of 20 codes landed`);
});

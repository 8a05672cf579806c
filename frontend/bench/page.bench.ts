import { test } from '@playwright/test';
import { digitKey, makeProduct, openTill, pressKeys } from '../e2e/till';

// Figures of the till with a catalogue of 10,000 products, each beside a bare bridge
// round trip (GetVersion) measured in the same run.
// TALLYFORGE_BENCH_PRODUCTS makes a smaller catalogue for a quick look.
const PRODUCTS = Number(process.env.TALLYFORGE_BENCH_PRODUCTS ?? 10_000);
const SCANS = 100;

function summary(values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))].toFixed(1);
  return `median ${at(0.5)} ms, p95 ${at(0.95)} ms`;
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
    const w = window as unknown as { bench: { enter: number; answer: number; paint: number }[] };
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
    await pressKeys(
      page,
      [...codes[(i * 7) % codes.length], 'Enter'].map((d) =>
        d === 'Enter' ? { key: 'Enter', code: 'Enter' } : digitKey(d, 'us'),
      ),
      10,
    );
    await page.waitForFunction((n) => document.querySelectorAll('.cart-row-wrapper').length >= n, i + 1, {
      timeout: 10_000,
    });
  }
  const scans = await page.evaluate(
    () => (window as unknown as { bench: { enter: number; answer: number; paint: number }[] }).bench,
  );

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

  console.log(`bridge GetVersion round trip:     ${summary(floor)}`);
  console.log(`scan Enter to painted line:       ${summary(scans.map((s) => s.paint - s.enter))}`);
  console.log(`lookup answer to painted line:    ${summary(scans.map((s) => s.paint - s.answer))}`);
  console.log(`search keystroke to painted tiles: ${summary(searches)}`);
  console.log(`scanner at 5 ms a key: ${landed} of 20 codes landed`);
});

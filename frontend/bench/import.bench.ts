import { expect, test, type CDPSession, type Page } from '@playwright/test';
import { randomBytes } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import writeXlsxFile from 'write-excel-file/node';
import type { ImportRow } from '../src/lib/types';
import { makeProduct, openTill } from '../e2e/till';

// The product import with a file of ten thousand rows, as a workbook and as a CSV: file
// chosen to preview shown, and Import to catalogue reloaded, each beside its floor
// measured in the same run (the same file parsed by the library alone in the same
// browser; the same number of rows inserted by one ImportProducts call, already parsed).
// Then the till while an import runs: a scan's Enter to its painted line, and a sale's
// call while the import's transaction holds the store's write turn.
// TALLYFORGE_BENCH_ROWS makes smaller files for a quick look.
const ROWS = Number(process.env.TALLYFORGE_BENCH_ROWS ?? 10_000);
const FLOOR_RUNS = 5;

const library = (path: string) => fileURLToPath(new URL(`../node_modules/${path}`, import.meta.url));

interface BenchWindow {
  benchStart: number;
  benchTime: number | null;
  scans: { enter: number; paint: number; phase: string }[];
  Papa: { parse(text: string, options: object): unknown };
  readXlsxFile(data: ArrayBuffer, options: object): Promise<unknown>;
}

function stats(samples: number[]): string {
  if (samples.length === 0) return 'none (n=0)';
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(0)} ms, max ${sorted.at(-1)!.toFixed(0)} ms (n=${sorted.length})`;
}
const median = (samples: number[]) => [...samples].sort((a, b) => a - b)[Math.floor(samples.length / 2)];

// Each set of rows its own codes: "29", the set, ten digits of the row.
function table(set: number, count = ROWS): (string | number)[][] {
  return [
    ['Barcode', 'Name', 'Cost', 'Price', 'Stock', 'Weighable'],
    ...Array.from({ length: count }, (_, i) => [
      `29${set}${String(i).padStart(10, '0')}`,
      `Import ${set} produit ${i}`,
      40 + (i % 100),
      55.5 + (i % 100),
      i % 20,
      i % 10 === 0 ? 'oui' : 'non',
    ]),
  ];
}

const csvOf = (rows: (string | number)[][]) =>
  Buffer.from(rows.map((r) => r.join(',')).join('\r\n') + '\r\n');

// The rows as the page sends them: every cell the text the file shows.
const importRows = (rows: (string | number)[][]): ImportRow[] =>
  rows.slice(1).map(([barcode, name, cost, sell, stock, weighable]) => ({
    barcode: String(barcode),
    name: String(name),
    cost_price: String(cost),
    sell_price: String(sell),
    stock_qty: String(stock),
    is_weighable: String(weighable),
  }));

// From the event that starts an action (the picker's change, a click) to the frame
// painted once `done` holds; the time is left in window.benchTime.
async function startTimer(page: Page, start: 'change' | 'click', done: string): Promise<void> {
  await page.evaluate(
    ([event, condition]) => {
      const w = window as unknown as BenchWindow;
      w.benchTime = null;
      w.benchStart = Infinity;
      window.addEventListener(event, () => (w.benchStart = performance.now()), { capture: true, once: true });
      const finished = new Function(`return (${condition})`) as () => boolean;
      let fired = false;
      const check = () => {
        if (fired || w.benchStart === Infinity || !finished()) return false;
        fired = true;
        requestAnimationFrame(() => setTimeout(() => (w.benchTime = performance.now() - w.benchStart)));
        return true;
      };
      const observer = new MutationObserver(() => check() && observer.disconnect());
      observer.observe(document.body, {
        childList: true,
        subtree: true,
        characterData: true,
        attributes: true,
      });
      // An answer that changes nothing on screen is seen too.
      const answers = new PerformanceObserver(() => check() && (answers.disconnect(), observer.disconnect()));
      answers.observe({ type: 'resource' });
    },
    [start, done] as const,
  );
}

async function timerResult(page: Page): Promise<number> {
  const handle = await page.waitForFunction(() => (window as unknown as BenchWindow).benchTime, null, {
    timeout: 300_000,
  });
  return (await handle.jsonValue()) as number;
}

// The catalogue reloaded after the click: the answer of GetProducts, which brings the
// imported products into it, started after the click.
const CATALOGUE_RELOADED = `performance.getEntriesByType('resource').some((e) => e.name.includes('GetProducts') && e.startTime > window.benchStart && e.responseEnd > 0) && document.querySelector('.import-modal [role=status]')`;

// Through the Import button and its file chooser, the file given after half a second, a
// quick hand's look for it.
async function pick(page: Page, name: string, buffer: Buffer): Promise<void> {
  const chooser = page.waitForEvent('filechooser');
  await page.getByTestId('import-file').locator('xpath=following-sibling::button[1]').click();
  const opened = await chooser;
  await page.waitForTimeout(500);
  await opened.setFiles({ name, mimeType: 'application/octet-stream', buffer });
}

const dialog = (page: Page) => page.locator('.import-modal');

async function openInventory(page: Page): Promise<void> {
  await page.keyboard.press('Control+2');
  await expect(page.locator('main[data-view="stock"]')).toBeVisible();
}

// A scanner's keys sent straight to the browser, 10 ms apart, without first waiting for
// a frame nor for the browser to take each key: a busy page must not hold the scanner
// back.
async function sendScan(cdp: CDPSession, code: string): Promise<void> {
  const sent: Promise<unknown>[] = [];
  for (const key of [...code, 'Enter']) {
    const text = key === 'Enter' ? '\r' : key;
    const keyCode = key === 'Enter' ? 'Enter' : `Digit${key}`;
    sent.push(cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code: keyCode, text }));
    sent.push(cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code: keyCode }));
    await new Promise((r) => setTimeout(r, 10));
  }
  await Promise.all(sent);
}

// Each scan: its Enter's event time, the frame that shows its new line, and the import's
// step at that Enter ("none" without a dialog).
async function watchScans(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as BenchWindow;
    w.scans = [];
    window.addEventListener(
      'keydown',
      (e) => {
        if (e.key !== 'Enter') return;
        const modal = document.querySelector('.import-modal');
        const step = modal?.querySelector('[data-step]')?.getAttribute('data-step');
        const phase = !modal
          ? 'none'
          : modal.querySelector('.import-progress')
            ? 'reading'
            : (step ?? 'other');
        w.scans.push({ enter: e.timeStamp, paint: 0, phase });
      },
      true,
    );
    // The till's list is made anew each time the till comes back into view: its changes
    // are watched from the body.
    new MutationObserver((changes) => {
      const last = w.scans[w.scans.length - 1];
      const inCart = changes.some((c) => c.target instanceof Element && c.target.closest('.cart-list'));
      if (inCart && last && !last.paint) requestAnimationFrame(() => (last.paint = performance.now()));
    }).observe(document.body, { childList: true, subtree: true });
  });
}

// Scans one new code after another, each once the last one's line shows, until `until`.
async function scanWhile(page: Page, cdp: CDPSession, codes: string[], until: () => Promise<boolean>) {
  do {
    // Keys with the focus in the import's dialog stay there; the till is behind it.
    const lines = await page.evaluate(() => {
      (document.activeElement as HTMLElement | null)?.blur();
      return document.querySelectorAll('.cart-row-wrapper').length;
    });
    await sendScan(cdp, codes.shift()!);
    await page.waitForFunction((n) => document.querySelectorAll('.cart-row-wrapper').length > n, lines, {
      timeout: 60_000,
    });
  } while (!(await until()));
}

async function toTill(page: Page): Promise<void> {
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  await page.keyboard.press('Control+1');
  await expect(page.locator('main[data-view="cart"]')).toBeVisible();
}

test(`import of ${ROWS} rows, as a workbook and as a CSV`, async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await openTill(page);
  await page.evaluate(() => performance.setResourceTimingBufferSize(1_000_000));
  await page.addScriptTag({ path: library('papaparse/papaparse.min.js') });
  await page.addScriptTag({ path: library('read-excel-file/bundle/read-excel-file.min.js') });

  for (const [set, format] of [
    [1, 'xlsx'],
    [2, 'csv'],
  ] as const) {
    const rows = table(set);
    const file = format === 'xlsx' ? await writeXlsxFile(rows).toBuffer() : csvOf(rows);

    // Floor: the same bytes parsed by the library alone, in this page.
    const parse = await page.evaluate(
      async ([base64, kind, runs]) => {
        const w = window as unknown as BenchWindow;
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const times: number[] = [];
        for (let i = 0; i < runs; i++) {
          const t0 = performance.now();
          if (kind === 'xlsx') await w.readXlsxFile(bytes.slice().buffer, { trim: false });
          else w.Papa.parse(new TextDecoder().decode(bytes), { delimiter: ',', skipEmptyLines: false });
          times.push(performance.now() - t0);
        }
        return times;
      },
      [Buffer.from(file).toString('base64'), format, FLOOR_RUNS] as const,
    );

    // Floor: as many rows, already parsed, inserted by one call.
    const insert = await page.evaluate(
      async (sent) => {
        const t0 = performance.now();
        await window.go.main.App.ImportProducts(sent, { dry_run: false, existing: 'update' });
        return performance.now() - t0;
      },
      importRows(table(set + 2)),
    );

    await openInventory(page);
    await startTimer(page, 'change', `document.querySelector('.import-preview tbody tr')`);
    await pick(page, `produits.${format}`, Buffer.from(file));
    const preview = await timerResult(page);
    await dialog(page).getByRole('button', { name: 'Check' }).click();
    await expect(dialog(page).locator('[data-count="created"] .import-count-value')).toHaveText(
      String(ROWS),
      {
        timeout: 300_000,
      },
    );
    await startTimer(page, 'click', CATALOGUE_RELOADED);
    await dialog(page).getByRole('button', { name: 'Import' }).click();
    const confirm = await timerResult(page);
    await expect(dialog(page).getByRole('status')).toHaveText(`Imported: ${ROWS} new, 0 updated.`);
    await dialog(page).getByRole('button', { name: 'Close' }).last().click();

    const floor = median(parse) + insert;
    console.log(
      [
        `${format}: parse by the library alone ${stats(parse)}; ImportProducts alone ${insert.toFixed(0)} ms`,
        `${format}: file chosen -> preview shown ${preview.toFixed(0)} ms (${(preview / median(parse)).toFixed(2)}x the parse)`,
        `${format}: Import -> catalogue reloaded ${confirm.toFixed(0)} ms (${(confirm / insert).toFixed(2)}x the insert)`,
        `${format}: whole import ${(preview + confirm).toFixed(0)} ms = ${((preview + confirm) / floor).toFixed(2)}x the floors (target 2x)`,
      ].join('\n'),
    );
  }

  // The till while a workbook is read: scans of products already in the store (sold by
  // the piece, so that each is a new line), first with no import.
  const codes = table(1)
    .slice(1)
    .filter((row) => row[5] === 'non')
    .map((row) => String(row[0]));
  await toTill(page);
  // The last import's catalogue settled in the page before the first scan.
  await page.waitForTimeout(2000);
  await watchScans(page);
  const cdp = await page.context().newCDPSession(page);
  let scanned = 0;
  await scanWhile(page, cdp, codes, async () => ++scanned >= 20);

  // A workbook five times as long, read for a few seconds: the scans land while it is.
  const rows = table(5, 5 * ROWS);
  await openInventory(page);
  await pick(page, 'produits.xlsx', Buffer.from(await writeXlsxFile(rows).toBuffer()));
  await toTill(page);
  await scanWhile(page, cdp, codes, async () => (await page.locator('.import-preview').count()) > 0);
  await page.keyboard.press('Escape');
  await cdp.detach();
  const scans = await page.evaluate(() => (window as unknown as BenchWindow).scans);
  const during = (phases: string[]) =>
    scans.filter((s) => phases.includes(s.phase) && s.paint > 0).map((s) => s.paint - s.enter);

  // A sale's call alone, then one sent while an import of as many rows writes.
  const product = await makeProduct(page);
  const line = { product_id: product.id, name: product.name, quantity: 1, cost_price: 50, sell_price: 80 };
  const saleId = () => randomBytes(16).toString('hex');
  const alone = await page.evaluate(
    async ([item, ids, code]) => {
      const lookups: number[] = [];
      const sales: number[] = [];
      for (const id of ids) {
        const t0 = performance.now();
        await window.go.main.App.GetProductByBarcode(code);
        const t1 = performance.now();
        await window.go.main.App.ProcessSale([item], 0, id);
        lookups.push(t1 - t0);
        sales.push(performance.now() - t1);
      }
      return { lookups, sales };
    },
    [line, Array.from({ length: 10 }, saleId), codes[0]] as const,
  );
  const duringImport = await page.evaluate(
    async ([item, id, code, sent]) => {
      const app = window.go.main.App;
      const t0 = performance.now();
      const importing = app.ImportProducts(sent, { dry_run: false, existing: 'update' });
      // Sent once the import's rows have crossed and its transaction is under way.
      await new Promise((r) => setTimeout(r, 150));
      const t1 = performance.now();
      await app.GetProductByBarcode(code);
      const lookup = performance.now() - t1;
      const t2 = performance.now();
      await app.ProcessSale([item], 0, id);
      const sale = performance.now() - t2;
      await importing;
      return { lookup, sale, sentAfter: t1 - t0, importing: performance.now() - t0 };
    },
    [line, saleId(), codes[0], importRows(table(6))] as const,
  );

  console.log(
    [
      `scan Enter -> painted line, no import:             ${stats(during(['none']))}`,
      `scan Enter -> painted line, while the file is read:   ${stats(during(['reading']))}`,
      `GetProductByBarcode alone: ${stats(alone.lookups)}; ProcessSale alone: ${stats(alone.sales)}`,
      `sent ${duringImport.sentAfter.toFixed(0)} ms into an ImportProducts of ${ROWS} rows (which took ${duringImport.importing.toFixed(0)} ms):`,
      `  GetProductByBarcode ${duringImport.lookup.toFixed(0)} ms, then ProcessSale ${duringImport.sale.toFixed(0)} ms`,
    ].join('\n'),
  );
});

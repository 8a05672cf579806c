import { test, type Page } from '@playwright/test';
import { bundleReceiptLib } from '../e2e/receiptLib';
import { digitKey, makeProduct, openTill, pressKeys } from '../e2e/till';

// A 20-line sale at 576 dots: from the sale committed (ProcessSale's answer) to the
// receipt's bytes handed to the printer (PrintImage's answer), beside the floor measured
// in the same run: the time the page takes to paint the same receipt on screen. Then
// the next sale's first scan, Enter to painted line, while the receipt prints and with
// printing off. TALLYFORGE_BENCH_SALES sets the number of sales (10).
const SALES = Number(process.env.TALLYFORGE_BENCH_SALES ?? 10);
const LINES = 20;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

// Each scan's Enter and the frame that shows its line, kept in window.scans; set up again
// after each page load.
const watchScans = (page: Page) =>
  page.evaluate(() => {
    const w = window as unknown as { scans: { enter: number; paint: number }[] };
    w.scans = [];
    window.addEventListener(
      'keydown',
      (e) => e.key === 'Enter' && w.scans.push({ enter: e.timeStamp, paint: 0 }),
      true,
    );
    new MutationObserver(() => {
      const last = w.scans[w.scans.length - 1];
      if (last && !last.paint) requestAnimationFrame(() => (last.paint = performance.now()));
    }).observe(document.querySelector('.cart-list')!, { childList: true });
  });

test(`receipts of ${LINES} lines at 576 dots`, async ({ page }) => {
  await openTill(page);
  const products = [];
  for (let i = 0; i < LINES + 1; i++) {
    products.push(
      await makeProduct(page, { name: `Produit du banc d’essai ${i}`, cost_price: 50, sell_price: 95.5 }),
    );
  }
  const codes = products.map((p) => p.barcodes![0]!);
  const printer = test.info().outputPath('receipts.bin');
  const save = (print_receipts: string) =>
    page.evaluate(
      ([printer, print_receipts]) =>
        window.go.main.App.SavePrinterSettings({
          receipt_printer: printer,
          receipt_width: 576,
          print_receipts: print_receipts as 'off' | 'always',
          open_drawer: false,
          receipt_header: ['Épicerie du banc d’essai', 'بقالة الاختبار'],
          receipt_footer: ['Merci'],
        }),
      [printer, print_receipts] as const,
    );
  await save('always');
  await openTill(page);
  await page.addScriptTag({ content: await bundleReceiptLib() });

  // Every bridge call's answer and start, by operation.
  await page.evaluate(() => {
    const w = window as unknown as { answers: Record<string, number[]> };
    w.answers = {};
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        const name = entry.name.split('/').pop()!;
        (w.answers[name] ??= []).push((entry as PerformanceResourceTiming).responseEnd);
        (w.answers[`${name} sent`] ??= []).push(entry.startTime);
      }
    }).observe({ type: 'resource' });
  });
  await watchScans(page);

  const scan = async (code: string, lines: number) => {
    await pressKeys(
      page,
      [...code, 'Enter'].map((d) => (d === 'Enter' ? { key: 'Enter', code: 'Enter' } : digitKey(d, 'us'))),
      0,
    );
    await page.waitForFunction((n) => document.querySelectorAll('.cart-row-wrapper').length >= n, lines);
  };
  // One sale of LINES lines, then the next sale's first scan; returns that scan's index.
  const sale = async (): Promise<number> => {
    for (let i = 0; i < LINES; i++) await scan(codes[i]!, i + 1);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.querySelectorAll('.cart-row-wrapper').length === 0);
    const index = await page.evaluate(() => (window as unknown as { scans: unknown[] }).scans.length);
    await scan(codes[LINES]!, 1);
    await page.keyboard.press('Delete');
    await page.waitForFunction(() => document.querySelectorAll('.cart-row-wrapper').length === 0);
    return index;
  };

  const whilePrinting: number[] = [];
  for (let s = 0; s < SALES; s++) {
    whilePrinting.push(await sale());
    await page.waitForFunction(
      (n) =>
        ((window as unknown as { answers: Record<string, number[]> }).answers.PrintImage ?? []).length >= n,
      s + 1,
    );
  }
  const firstScan = async (indexes: number[]) => {
    const scans = await page.evaluate(
      () => (window as unknown as { scans: { enter: number; paint: number }[] }).scans,
    );
    return indexes.map((i) => scans[i]!.paint - scans[i]!.enter);
  };
  const scansPrinting = await firstScan(whilePrinting);
  const answers = await page.evaluate(
    () => (window as unknown as { answers: Record<string, number[]> }).answers,
  );
  const sold = answers.ProcessSale!.slice(-SALES);
  const printed = answers.PrintImage!.slice(-SALES);
  const toPrinter = printed.map((t, i) => t - sold[i]!);
  const sent = answers['PrintImage sent']!.slice(-SALES);
  const drawing = sent.map((t, i) => t - sold[i]!);
  const writing = printed.map((t, i) => t - sent[i]!);

  // The floor: the same receipt painted on screen.
  const paint = await page.evaluate(async (lines) => {
    // eslint-disable-next-line @typescript-eslint/no-explicit-any
    const lib = (window as any).receiptLib;
    const items = Array.from({ length: lines }, (_, i) => ({
      product_id: i + 1,
      name: `Produit du banc d’essai ${i}`,
      quantity: 1,
      cost_price: 50,
      sell_price: 95.5,
    }));
    const shop = { header: ['Épicerie du banc d’essai', 'بقالة الاختبار'], footer: ['Merci'] };
    const times: number[] = [];
    for (let i = 0; i < 10; i++) {
      const t = performance.now();
      const receipt = lib.saleReceipt({ number: 1, date: lib.localStamp(Date.now()), items }, shop, 'fr');
      const canvas: HTMLCanvasElement = await lib.drawReceipt(receipt, 576);
      document.body.append(canvas);
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      times.push(performance.now() - t);
      canvas.remove();
    }
    return times;
  }, LINES);

  await save('off');
  await openTill(page);
  await watchScans(page);
  const withoutPrinting: number[] = [];
  for (let s = 0; s < SALES; s++) withoutPrinting.push(await sale());
  const scansOff = await firstScan(withoutPrinting);

  const floor = median(paint);
  const measured = median(toPrinter);
  console.log(`receipt painted on screen (floor):       median ${floor.toFixed(1)} ms`);
  console.log(
    `sale committed to bytes at the printer:  median ${measured.toFixed(1)} ms (${(measured / floor).toFixed(2)}x the floor, target 2x)`,
  );
  console.log(`  of which drawn and reduced by the page:  median ${median(drawing).toFixed(1)} ms`);
  console.log(`  of which sent and written by the backend: median ${median(writing).toFixed(1)} ms`);
  console.log(`next sale's first scan, printing off:    median ${median(scansOff).toFixed(1)} ms`);
  console.log(
    `next sale's first scan, receipt printing: median ${median(scansPrinting).toFixed(1)} ms (${(median(scansPrinting) / median(scansOff)).toFixed(2)}x)`,
  );
});

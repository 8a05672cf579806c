import { expect, test, type Page } from '@playwright/test';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { PrinterSettings } from '../src/lib/types';
import { decodeJobs, type PrinterJob } from './escpos';
import { bridge, openPage, saveProduct, screenshots, uniqueCode, uniqueTag, untilStill } from './store';

// Labels drawn by the page, read back by a real barcode reader (zbarimg), the sheets as
// the print stylesheet lays them out on A4, and labels on the receipt printer.

// Enough pixels a module for a reader: a label's 0.33 mm module is about 1.25 CSS
// pixels at the preview's size.
test.use({ deviceScaleFactor: 3, viewport: { width: 1280, height: 900 } });

const GS1_CODE = '5449000000996';

// The GS1 check digit, for codes made wrong on purpose.
function checkDigit(body: string): number {
  let sum = 0;
  for (let i = body.length - 1, weight = 3; i >= 0; i--, weight = 4 - weight) sum += Number(body[i]) * weight;
  return (10 - (sum % 10)) % 10;
}

function readBarcodeImage(file: string): string {
  const result = spawnSync('zbarimg', ['--raw', '-q', file], { encoding: 'utf8' });
  expect(result.status, result.stderr).toBe(0);
  return result.stdout.trim();
}

async function scanLabel(page: Page, code: string): Promise<string> {
  mkdirSync(screenshots, { recursive: true });
  const file = join(screenshots, `label-${code}.png`);
  // Bars caught part-way through the dialog's entrance land between pixels, blurred.
  await untilStill(page.locator('.labels-dialog'));
  await page
    .locator(`.labels-preview .barcode-label[data-code="${code}"]`)
    .first()
    .screenshot({ path: file });
  return readBarcodeImage(file);
}

const dialog = (page: Page) => page.locator('.labels-dialog');

async function openInventory(page: Page, lang = 'en', theme = 'light'): Promise<void> {
  await openPage(page, lang, theme);
  await page.keyboard.press('Control+2');
  await expect(page.locator('main[data-view="stock"]')).toBeVisible();
}

// The labels dialog for the one product found by `code`, picked in the inventory.
async function openLabelsOf(page: Page, code: string): Promise<void> {
  await page.getByPlaceholder('Search by name or barcode...').fill(code);
  await page
    .locator('.inventory-tr')
    .first()
    .click({ modifiers: ['Control'] });
  await page.locator('.inventory-selection').getByRole('button', { name: 'Print labels' }).click();
}

// A printed label read by zbarimg, from its bits kept as a PBM file (the same packed bits).
function readPrintedLabel(job: PrinterJob, name: string): string {
  const file = test.info().outputPath(`${name}.pbm`);
  writeFileSync(
    file,
    Buffer.concat([Buffer.from(`P4\n${job.width} ${job.height}\n`), Buffer.from(job.bits)]),
  );
  return readBarcodeImage(file);
}

// Made once for the store; a worker started again after a failure finds it there.
test.beforeAll(async ({ request }) => {
  const stored = await bridge(request, 'GetProductByBarcode', GS1_CODE).catch(() => null);
  if (stored) return;
  await saveProduct(request, {
    name: 'كوكا كولا 33 سنتيلتر علبة معدنية باردة ومنعشة',
    cost_price: 60,
    sell_price: 90,
    barcodes: [GS1_CODE],
  });
});

test('from the editor: the labels of an in-store code and of a GS1 code scan back to their codes', async ({
  page,
}) => {
  const name = uniqueTag('homemade ');
  await openInventory(page);
  await page.getByRole('button', { name: 'Add Product' }).click();
  await page.locator('.toggle-container', { hasText: 'Product with no barcode' }).click();
  const code = (await page.locator('.barcode-list-item span').textContent())!;
  expect(code).toMatch(/^20\d{11}$/);
  await page.locator('#editor-name').fill(name);
  await page.locator('#editor-cost').fill('100');
  await page.locator('#editor-sell').fill('150');
  // A new product has no labels yet: they show it as stored.
  await expect(page.getByRole('button', { name: 'Print labels' })).toHaveCount(0);
  await page.getByRole('button', { name: 'Save Product' }).click();
  await expect(page.locator('.editor-container')).toHaveCount(0);

  await page.getByPlaceholder('Search by name or barcode...').fill(name);
  await page.locator('.inventory-tr', { hasText: name }).click();
  await page.locator('#editor-name').fill(`${name} changed`);
  await expect(page.locator('.editor-actions').getByRole('button', { name: 'Print labels' })).toBeDisabled();
  await page.locator('#editor-name').fill(name);
  await page.screenshot({ path: join(screenshots, 'labels-editor.png') });
  await page.locator('.editor-actions').getByRole('button', { name: 'Print labels' }).click();
  await expect(dialog(page)).toBeVisible();
  await expect(dialog(page).locator('.labels-summary')).toHaveText('1 labels on 1 sheet(s)');
  await expect(dialog(page).locator('.label-name')).toHaveText(name);
  await expect(dialog(page).locator('.label-price')).toHaveText('150 DA');
  expect(await scanLabel(page, code)).toBe(code);

  // Escape closes the labels and leaves the editor open behind.
  await page.keyboard.press('Escape');
  await expect(dialog(page)).toHaveCount(0);
  await expect(page.locator('.editor-container')).toBeVisible();
  await page.keyboard.press('Escape');

  await page.getByPlaceholder('Search by name or barcode...').fill(GS1_CODE);
  await page.locator('.inventory-tr').first().click();
  await page.locator('.editor-actions').getByRole('button', { name: 'Print labels' }).click();
  expect(await scanLabel(page, GS1_CODE)).toBe(GS1_CODE);
  // The Arabic name takes two lines at most.
  const nameBox = await dialog(page).locator('.label-name').boundingBox();
  const lineHeight = await dialog(page)
    .locator('.label-name')
    .evaluate((el) => parseFloat(getComputedStyle(el).lineHeight) * 0.6);
  expect(nameBox!.height).toBeLessThanOrEqual(lineHeight * 2 + 1);
});

test('from an inventory selection: refusals, copies, shelf labels and a half-used sheet', async ({
  page,
  request,
}) => {
  const tag = uniqueTag('sel');
  // Unique 12-digit bodies: the unique codes without their slowest-changing digit.
  const body = () => '29' + uniqueCode().slice(3);
  const wrongBody = body();
  const wrong = wrongBody + ((checkDigit(wrongBody) + 1) % 10);
  const good = [body(), body()].map((b) => b + checkDigit(b));
  await saveProduct(request, { name: `${tag} a`, sell_price: 10, barcodes: [good[0]!] });
  await saveProduct(request, { name: `${tag} b`, sell_price: 20, barcodes: [wrong] });
  await saveProduct(request, { name: `${tag} c`, sell_price: 30, barcodes: [good[1]!] });
  await openInventory(page);
  await page.getByPlaceholder('Search by name or barcode...').fill(tag);
  const row = (suffix: string) => page.locator('.inventory-tr', { hasText: `${tag} ${suffix}` });
  const selection = page.locator('.inventory-selection');
  await expect(selection).toContainText('Ctrl+click');

  await row('a').click({ modifiers: ['Control'] });
  await row('c').click({ modifiers: ['Shift'] });
  await expect(selection).toHaveAttribute('data-selected', '3');
  await expect(page.locator('.inventory-tr.selected')).toHaveCount(3);
  await row('b').click({ modifiers: ['Control'] });
  await row('b').click({ modifiers: ['Control'] });
  await expect(selection).toContainText('3 selected');
  // Picking rows opens no product.
  await expect(page.locator('.editor-container')).toHaveCount(0);
  await selection.getByRole('button', { name: 'Print labels' }).click();

  await expect(dialog(page).locator('.labels-refused li')).toHaveText([
    `${tag} b: the last digit of \u2066${wrong}\u2069 (the check digit) is wrong, so no scanner would read the label. Give the product a new code.`,
  ]);
  const cells = dialog(page).locator('.label-cell');
  await expect(cells.locator('.label-name')).toHaveText([`${tag} a`, `${tag} c`]);
  await dialog(page).locator('[data-field="copies"]').fill('3');
  await expect(cells.locator('.label-name')).toHaveText([
    ...Array(3).fill(`${tag} a`),
    ...Array(3).fill(`${tag} c`),
  ]);
  expect(await scanLabel(page, good[1]!)).toBe(good[1]);

  // A half-used 3 × 8 sheet: from position 20, five labels fill it and one starts the next.
  await dialog(page).locator('[data-field="start"]').fill('20');
  await expect(dialog(page).locator('.labels-summary')).toHaveText('6 labels on 2 sheet(s)');
  await expect(dialog(page).locator('.label-sheet').first().locator('.label-cell')).toHaveCount(5);
  // Position 20 is the middle of the seventh row.
  await expect(cells.first()).toHaveAttribute('data-position', '20');
  await expect(cells.first()).toHaveAttribute('style', /left: 70mm; top: 222.5mm;/);

  // Margins that push the labels off the page refuse to print.
  await dialog(page).locator('[data-field="top"]').fill('2');
  await expect(dialog(page).getByRole('alert')).toContainText(['The labels do not fit down the page']);
  await expect(dialog(page).getByRole('button', { name: 'Print', exact: true })).toBeDisabled();
  await dialog(page).getByRole('button', { name: 'Centre on the page' }).click();
  await expect(dialog(page).getByRole('button', { name: 'Print', exact: true })).toBeEnabled();

  // Shelf labels take every product, the one with the wrong code too, in the order
  // picked (b was taken out and picked again last).
  await dialog(page).getByLabel('Shelf labels').check();
  await expect(dialog(page).locator('.labels-refused')).toHaveCount(0);
  await expect(dialog(page).locator('.shelf-label-name')).toHaveText([
    ...Array(3).fill(`${tag} a`),
    ...Array(3).fill(`${tag} c`),
    ...Array(3).fill(`${tag} b`),
  ]);
  await expect(dialog(page).locator('.shelf-label-price').nth(6)).toHaveText('20 DA');
  await expect(dialog(page).locator('.labels-summary')).toHaveText('9 labels on 2 sheet(s)');
  await expect(dialog(page).getByRole('button', { name: 'One by one on the receipt printer' })).toHaveCount(
    0,
  );
});

test('on the receipt printer: a run that fails shows in the print failure bar, and Print again prints it', async ({
  page,
  request,
}) => {
  const saved = await bridge<PrinterSettings>(request, 'GetPrinterSettings');
  const missing = test.info().outputPath(join('no-such-folder', 'printer.bin'));
  const file = test.info().outputPath('printer.bin');
  const useSettings = (receipt_printer: string) =>
    bridge(request, 'SavePrinterSettings', {
      ...saved,
      receipt_printer,
      receipt_width: 384,
      print_receipts: 'off',
    });
  const thermal = dialog(page).getByRole('button', { name: 'One by one on the receipt printer' });
  const failure = page.locator('.print-failure-bar');
  try {
    // No printer chosen: the button says why it is off.
    await useSettings('');
    await openInventory(page);
    await openLabelsOf(page, GS1_CODE);
    await expect(thermal).toBeDisabled();
    await expect(thermal).toHaveAttribute('title', 'No receipt printer is chosen in the settings.');

    await useSettings(missing);
    await openInventory(page);
    await openLabelsOf(page, GS1_CODE);
    await dialog(page).locator('[data-field="copies"]').fill('2');
    await thermal.click();
    // The failure shows in the bar that receipts' failures show in, not in the dialog.
    await expect(failure.locator('strong')).toHaveText('2 label(s) were not printed');
    await expect(failure.locator('.print-failure-reason')).toContainText(missing);
    await expect(dialog(page).getByRole('alert')).toHaveCount(0);
    await expect(dialog(page).locator('.labels-note')).toHaveCount(0);
    await expect(thermal).toBeEnabled();
    mkdirSync(screenshots, { recursive: true });
    await page.screenshot({ path: join(screenshots, 'labels-thermal-failure.png') });

    await useSettings(file);
    await failure.getByRole('button', { name: 'Print again' }).click();
    await expect(failure).toHaveCount(0);
    let jobs: PrinterJob[] = [];
    await expect
      .poll(() => {
        try {
          jobs = existsSync(file) ? decodeJobs(readFileSync(file)) : [];
        } catch {
          // A job caught half written.
          jobs = [];
        }
        return jobs.filter((j) => j.cuts > 0).length;
      })
      .toBe(2);
    jobs.forEach((job, i) => {
      expect(job.width).toBe(384);
      expect(readPrintedLabel(job, `thermal-label-${i}`)).toBe(GS1_CODE);
    });
    expect(existsSync(missing)).toBe(false);
  } finally {
    await bridge(request, 'SavePrinterSettings', saved);
  }
});

test('printing: only the sheets, at A4, one page a sheet', async ({ page }) => {
  await openInventory(page);
  await openLabelsOf(page, GS1_CODE);
  await dialog(page).locator('[data-field="copies"]').fill('30');
  await expect(dialog(page).locator('.labels-summary')).toHaveText('30 labels on 2 sheet(s)');

  await page.emulateMedia({ media: 'print' });
  await expect(page.locator('.app-container')).toBeHidden();
  const sheets = page.locator('.print-sheets .label-sheet');
  await expect(sheets).toHaveCount(2);
  await expect(sheets.first()).toBeVisible();
  const box = (await sheets.first().boundingBox())!;
  expect(box.width).toBeCloseTo((210 * 96) / 25.4, 0);
  // A hair shorter than the paper, so that it never spills onto a page of its own.
  expect(box.height).toBeCloseTo((297 * 96) / 25.4 - 2, 0);
  await expect(sheets.first().locator('.label-cell')).toHaveCount(24);
  await expect(sheets.nth(1).locator('.label-cell')).toHaveCount(6);

  const pdf = (await page.pdf({ preferCSSPageSize: true })).toString('latin1');
  const pages = pdf.match(/\/Type\s*\/Page[^s]/g) ?? [];
  expect(pages).toHaveLength(2);
  mkdirSync(screenshots, { recursive: true });
  writeFileSync(join(screenshots, 'labels-3x8-30.pdf'), pdf, 'latin1');

  await page.emulateMedia({ media: 'screen' });
  await expect(page.locator('.print-sheets')).toBeHidden();
  await expect(page.locator('.app-container')).toBeVisible();
});

for (const lang of ['ar', 'fr']) {
  for (const theme of ['light', 'dark']) {
    test(`screenshots of the dialog and a sheet: ${lang}, ${theme}`, async ({ page }) => {
      await openInventory(page, lang, theme);
      await page.locator('.inventory-search-wrapper input').fill(GS1_CODE);
      await page
        .locator('.inventory-tr')
        .first()
        .click({ modifiers: ['Control'] });
      await page.locator('.inventory-selection .btn-secondary').first().click();
      await dialog(page).locator('[data-field="copies"]').fill('5');
      await expect(dialog(page).locator('.label-cell')).toHaveCount(5);
      await page.screenshot({ path: join(screenshots, `labels-dialog-${lang}-${theme}.png`) });
      // The sheets as they print, whatever the page's theme.
      for (const kind of ['barcode', 'shelf']) {
        await dialog(page).locator(`input[name="labels-kind"][value="${kind}"]`).check();
        await page.emulateMedia({ media: 'print' });
        await page
          .locator('.print-sheets .label-sheet')
          .first()
          .screenshot({
            path: join(screenshots, `labels-${kind}-sheet-${lang}-${theme}.png`),
          });
        await page.emulateMedia({ media: 'screen' });
      }
    });
  }
}

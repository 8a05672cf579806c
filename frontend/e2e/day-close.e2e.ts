import { expect, test, type Page } from '@playwright/test';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { formatMoney } from '../src/lib/format';
import type { DayClose, PrinterSettings } from '../src/lib/types';
import { decodeJobs } from './escpos';
import { openPage, screenshots, uniqueTag, untilStill } from './store';
import { call, makeProduct } from './till';

// The store is shared by every browser test, so today's close is read before and after
// this test's own rows, and the difference is what they must have added.

const figures = (page: Page) =>
  page
    .locator('.day-close-dialog .day-close-row')
    .evaluateAll((rows) =>
      rows.map((row) => [
        row.querySelector('dt')!.firstChild!.textContent!.trim(),
        row.querySelector('dd')!.textContent!.replace(/[\u2066\u2069]/g, ''),
      ]),
    );

async function openDayClose(page: Page): Promise<void> {
  await page.keyboard.press('Control+4');
  await page.getByRole('button', { name: 'Day close' }).click();
  await untilStill(page.locator('.day-close-dialog'));
  await expect(page.locator('.day-close-dialog .day-close-row')).toHaveCount(10);
}

test('the day close adds up today’s sales, debts, payments, returns and damages, and prints them', async ({
  page,
}, info) => {
  await openPage(page);
  const before = await call<DayClose>(page, 'GetDayClose', '');
  const milk = await makeProduct(page, { name: uniqueTag('Milk'), cost_price: 60, sell_price: 80 });
  const client = await call<{ id: number }>(page, 'SaveClient', uniqueTag('Karim'));
  const line = (quantity: number) => ({
    product_id: milk.id,
    name: milk.name,
    quantity,
    cost_price: 60,
    sell_price: 80,
  });
  await call(page, 'ProcessSale', [line(2)], 0, '');
  await call(page, 'ProcessSale', [line(1.5)], client.id, '');
  await call(page, 'AddPayment', client.id, 50.25);
  await call(page, 'ProcessReturn', milk.id, 1, '');
  await call(page, 'RecordDamage', milk.id, 1, '');
  const after = await call<DayClose>(page, 'GetDayClose', '');
  const added = (key: keyof DayClose) => (after[key] as number) - (before[key] as number);
  expect(after.day).toBe(before.day);
  expect(added('sales_count')).toBe(2);
  expect(added('revenue')).toBeCloseTo(160 + 120 - 80, 6);
  expect(added('profit')).toBeCloseTo(40 + 30 - 20 - 60, 6);
  expect(added('cash_sales')).toBeCloseTo(160, 6);
  expect(added('debt_sales')).toBeCloseTo(120, 6);
  expect(added('debt_payments')).toBeCloseTo(50.25, 6);
  expect(added('returns_count')).toBe(1);
  expect(added('returns_paid_back')).toBeCloseTo(80, 6);
  expect(added('damages_count')).toBe(1);
  expect(added('drawer')).toBeCloseTo(160 + 50.25 - 80, 6);

  // The dialog shows the store's figures for today, as the page writes amounts.
  await openDayClose(page);
  await expect(page.getByLabel('Day', { exact: true })).toHaveValue(after.day);
  const shown = await figures(page);
  expect(shown[0]).toEqual(['Sales', String(after.sales_count)]);
  expect(shown.at(-1)).toEqual(['Cash in the drawer', formatMoney(after.drawer)]);

  // Another day: one with nothing in it reads zero; one before the shop's years is
  // refused, in the page's words.
  await page.getByLabel('Day', { exact: true }).fill('2001-01-01');
  await expect(page.locator('.day-close-dialog .day-close-row').first()).toContainText('0');
  expect((await figures(page)).at(-1)).toEqual(['Cash in the drawer', '0 DA']);
  await page.getByLabel('Day', { exact: true }).fill('1999-12-31');
  await expect(page.locator('.day-close-error')).toHaveText(
    'The day “1999-12-31” is not a day from 2000-01-01 to 2100-12-31.',
  );

  // No receipt printer chosen: the receipt button says why it is off.
  const saved = await call<PrinterSettings>(page, 'GetPrinterSettings');
  const receiptButton = page.locator('.day-close-actions').getByRole('button', { name: 'Print receipt' });
  if (saved.receipt_printer === '') await expect(receiptButton).toBeDisabled();

  // With one, the close goes to it as one receipt with its cut.
  const file = info.outputPath('printer.bin');
  await call(page, 'SavePrinterSettings', { ...saved, receipt_printer: file, print_receipts: 'off' });
  try {
    await page.reload();
    await openDayClose(page);
    await receiptButton.click();
    await expect
      .poll(() => (existsSync(file) ? decodeJobs(readFileSync(file)).filter((j) => j.cuts > 0).length : 0))
      .toBe(1);
    const [job] = decodeJobs(readFileSync(file));
    expect(job!.width).toBe(saved.receipt_width);
    expect(job!.height).toBeGreaterThan(300);
  } finally {
    await call(page, 'SavePrinterSettings', saved);
  }

  // On paper through the system's dialog: the close alone, the page's frame left off.
  await page.emulateMedia({ media: 'print' });
  await expect(page.locator('.app-container')).toBeHidden();
  await expect(page.locator('.day-close-sheet')).toBeVisible();
  await expect(page.locator('.day-close-sheet h1')).toContainText('Day close');
  await page.emulateMedia({ media: 'screen' });
  await expect(page.locator('.day-close-sheet')).toBeHidden();
  await page.keyboard.press('Escape');
  await expect(page.locator('.day-close-dialog')).toHaveCount(0);
});

for (const theme of ['light', 'dark']) {
  for (const lang of ['ar', 'fr']) {
    test(`screenshot: the day close, ${lang}, ${theme}`, async ({ page }) => {
      await page.setViewportSize({ width: 1366, height: 768 });
      await openPage(page, lang, theme);
      await page.keyboard.press('Control+4');
      await page.locator('.stats-header .btn-secondary').first().click();
      await untilStill(page.locator('.day-close-dialog'));
      await expect(page.locator('.day-close-dialog .day-close-row')).toHaveCount(10);
      await page.screenshot({ path: join(screenshots, `day-close-${lang}-${theme}.png`) });
    });
  }
}

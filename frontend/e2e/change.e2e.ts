import { expect, test } from '@playwright/test';
import { openPage } from './store';
import { digitKey, makeProduct, openTill, pressKeys, rows, salesOf, scan, screenshotPath } from './till';

// Scans keep a scanner's rhythm only while the machine keeps up; a run that a busy machine
// turned into typing is tried again.
test.describe.configure({ retries: 2 });

test('F3 takes the cash handed over and shows the change; Enter sells only when it covers', async ({
  page,
}) => {
  await openTill(page);
  const product = await makeProduct(page, { sell_price: 340 });
  await openTill(page);
  await scan(page, product.barcodes![0]);
  await expect(rows(page)).toHaveCount(1);

  await page.keyboard.press('F3');
  const cash = page.getByLabel('Cash received');
  await expect(cash).toBeFocused();
  const change = page.locator('.cash-change');
  const cases: [string, string][] = [
    ['500', 'Change 160 DA'],
    ['340', 'Change 0 DA'],
    ['200', 'Missing 140 DA'],
    ['340.5', 'Change 0.50 DA'],
  ];
  for (const [typed, shown] of cases) {
    await cash.fill('');
    await page.keyboard.type(typed);
    await expect(change).toHaveText(shown);
  }
  await cash.fill('');
  await page.keyboard.type('200');
  await page.keyboard.press('Enter');
  await expect(rows(page)).toHaveCount(1);
  expect(await salesOf(page, product.id)).toHaveLength(0);

  // Typed on a French keyboard: the digit row's keys give their digits.
  await cash.fill('');
  await pressKeys(
    page,
    [...'1000'].map((d) => digitKey(d, 'azerty')),
    30,
  );
  await expect(cash).toHaveValue('1000');
  await expect(change).toHaveText('Change 660 DA');
  await page.keyboard.press('Enter');
  await expect(rows(page)).toHaveCount(0);
  await expect(cash).toHaveCount(0);
  expect(await salesOf(page, product.id)).toHaveLength(1);

  // The change stays for the cashier to count out, until the next line comes in.
  await expect(page.locator('.cash-paid-received')).toHaveText('Cash received 1000 DA');
  await expect(change).toHaveText('Change 660 DA');
  await scan(page, product.barcodes![0]);
  await expect(rows(page)).toHaveCount(1);
  await expect(page.locator('.cash-paid')).toHaveCount(0);
});

for (const lang of ['fr', 'ar'] as const) {
  for (const theme of ['light', 'dark'] as const) {
    test(`the change of the last sale stays on screen, ${lang}, ${theme}`, async ({ page }) => {
      await openTill(page);
      const product = await makeProduct(page, { name: 'Huile Elio 5 L', sell_price: 669.75 });
      await openPage(page, lang, theme);
      await expect(page.locator('main[data-view="cart"]')).toBeVisible();
      await expect(page.locator('.skeleton-card')).toHaveCount(0);
      await scan(page, product.barcodes![0]);
      await expect(rows(page)).toHaveCount(1);
      await page.keyboard.press('F3');
      await page.keyboard.type('1000');
      await page.keyboard.press('Enter');
      await expect(rows(page)).toHaveCount(0);
      await expect(page.locator('.cash-paid .cash-change')).toContainText('330.25 DA');
      await expect(page.locator('.cash-paid-received')).toContainText('1000 DA');
      await page.screenshot({ path: screenshotPath(`till-change-kept-${lang}-${theme}.png`) });
    });
  }
}

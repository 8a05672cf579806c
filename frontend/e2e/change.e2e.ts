import { expect, test } from '@playwright/test';
import { digitKey, makeProduct, openTill, pressKeys, rows, salesOf, scan } from './till';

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
});

import { expect, test } from '@playwright/test';
import { openPage } from './store';
import { makeProduct, openTill, rows, scan, screenshotPath } from './till';

// Screens of the till for a person to look at, in both languages and both themes.
for (const lang of ['ar', 'en']) {
  for (const theme of ['light', 'dark']) {
    test(`the till in ${lang}, ${theme}`, async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 800 });
      await openPage(page, lang, theme);
      await openTill(page, lang);
      const plain = await makeProduct(page, { name: 'زيت الزيتون 1 لتر', sell_price: 950 });
      const weighed = await makeProduct(page, { name: 'Tomatoes', sell_price: 120, is_weighable: true });
      await page.reload();
      await expect(page.locator('.skeleton-card')).toHaveCount(0);
      await scan(page, plain.barcodes![0]);
      await expect(rows(page)).toHaveCount(1);
      await scan(page, plain.barcodes![0]);
      await expect(rows(page).locator('.qty-display-btn')).toHaveText('2');
      await scan(page, weighed.barcodes![0]);
      await page.getByLabel('Weight').fill('1250');
      await page.screenshot({
        path: screenshotPath(`till-${lang}-${theme}-weight.png`),
        animations: 'disabled',
      });
      await page.getByLabel('Weight').press('Enter');
      await expect(rows(page)).toHaveCount(2);
      await page.screenshot({
        path: screenshotPath(`till-${lang}-${theme}-lines.png`),
        animations: 'disabled',
      });
      await rows(page).first().click({ button: 'right' });
      await page.screenshot({
        path: screenshotPath(`till-${lang}-${theme}-menu.png`),
        animations: 'disabled',
      });
    });
  }
}

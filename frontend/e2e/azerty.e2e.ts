import { expect, test } from '@playwright/test';
import { digitKey, makeProduct, openTill, pressKeys, rows, scan } from './till';

// These tests keep a scanner's rhythm, 10 or 5 ms a key, from the test process; on a
// machine busy enough to hold that process back past the page's 100 ms gap, a run can
// see a person's typing instead, so such a run is tried again.
test.describe.configure({ retries: 2 });

test('an AZERTY scan lands as digits; - alone still steps the line down; keypad digits count', async ({
  page,
}) => {
  await openTill(page);
  const product = await makeProduct(page, { name: 'Couscous' });
  const code = product.barcodes![0].replace(/^29/, '61');
  await makeProduct(page, { name: 'Coffee 613', barcodes: [code] });
  await openTill(page);

  for (let i = 0; i < 3; i++) await scan(page, code, 10, 'azerty');
  await expect(rows(page)).toHaveCount(1);
  await expect(rows(page).first()).toContainText('Coffee 613');
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('3');

  await pressKeys(page, [{ key: '-', code: 'Digit6' }], 0);
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('2');
  await expect(page.locator('.modal-overlay')).toHaveCount(0);

  await scan(page, product.barcodes![0], 10, 'numpad');
  await expect(rows(page).first()).toContainText('Couscous');
});

test('text fields keep what an AZERTY keyboard types', async ({ page }) => {
  await openTill(page);
  const search = page.locator('.editor-sidebar input');
  await search.click();
  await pressKeys(
    page,
    ['1', '2', '6', '5'].map((d) => digitKey(d, 'azerty')),
    10,
  );
  await expect(search).toHaveValue('&é-(');
});

test('a scanner typing at 5 ms a key loses no character', async ({ page }) => {
  await openTill(page);
  const product = await makeProduct(page, { name: 'Fast' });
  await openTill(page);
  await scan(page, product.barcodes![0], 5);
  await expect(rows(page).first()).toContainText('Fast');
});

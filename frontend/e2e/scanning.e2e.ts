import { expect, test, type Page } from '@playwright/test';
import { hasRightCheckDigit } from '../src/lib/barcode';
import { openPage, uniqueCode, uniqueTag } from './store';
import { digitKey, makeProduct, openTill, pressKeys, rows, scan } from './till';

// Scans that must land whatever the code's kind or where the focus is, and the fields
// where numbers and codes are typed. Keys keep a scanner's rhythm from the test process;
// a machine too busy to keep it makes a scan look like typing, so a run is tried again.
test.describe.configure({ retries: 2 });

const overlay = (page: Page) => page.locator('.modal-overlay');
const lineOf = (page: Page, name: string) => rows(page).filter({ hasText: name });
const enter = (page: Page) => pressKeys(page, [{ key: 'Enter', code: 'Enter' }], 0);

// An EAN-8 of its own, check digit included.
function ean8(): string {
  const body = uniqueCode().slice(-7);
  for (let d = 0; d < 10; d++) if (hasRightCheckDigit(body + d)) return body + d;
  throw new Error('no check digit');
}

// A UPC-A printed code: its EAN-13 form starts with 0.
const upcAsEan13 = () => '0' + uniqueCode().slice(1);

test('EAN-8 and UPC-A scans sell; a refused scan says why, Enter or Escape dismiss it, a good scan shows', async ({
  page,
}) => {
  await openTill(page);
  const short = ean8();
  const gum = await makeProduct(page, { name: uniqueTag('Gum'), barcodes: [short] });
  const upc = upcAsEan13();
  const beans = await makeProduct(page, { name: uniqueTag('Beans'), barcodes: [upc] });
  await openTill(page);

  await scan(page, short, 10);
  await expect(lineOf(page, gum.name)).toHaveCount(1);
  await scan(page, upc.slice(1), 10);
  await scan(page, upc, 10);
  await expect(lineOf(page, beans.name).locator('.qty-display-btn')).toHaveText('2');
  await expect(rows(page)).toHaveCount(2);

  const cases: [string, string, 'Enter' | 'Escape'][] = [
    [
      short.slice(0, 7) + ((Number(short[7]) + 1) % 10),
      'The last digit (the check digit) does not match',
      'Enter',
    ],
    ['123456789', 'A barcode has 8, 12 or 13 digits; this one has 9.', 'Escape'],
  ];
  for (const [text, reason, key] of cases) {
    await scan(page, text, 10);
    await expect(page.locator('.modal-title')).toHaveText('Invalid Barcode');
    await expect(page.locator('.modal-body-text')).toHaveText(text);
    await expect(page.locator('.barcode-fault')).toContainText(reason);
    if (key === 'Enter') await enter(page);
    else await page.keyboard.press('Escape');
    await expect(overlay(page)).toHaveCount(0);
  }

  // A good scan over the refusal closes it, and its line is the selected one.
  await scan(page, '123456789', 10);
  await expect(overlay(page)).toHaveCount(1);
  await scan(page, short, 10);
  await expect(overlay(page)).toHaveCount(0);
  await expect(page.locator('.cart-row-wrapper.active')).toContainText(gum.name);
  await expect(lineOf(page, gum.name).locator('.qty-display-btn')).toHaveText('2');
});

test('the editor takes an EAN-8 and keeps a UPC-A in its 13-digit form', async ({ page }) => {
  await openPage(page);
  await page.keyboard.press('Control+2');
  await page.getByRole('button', { name: 'Add Product' }).click();
  await expect(page.locator('.modal-title')).toHaveText('Scan Barcode');
  const upc = upcAsEan13();
  await scan(page, upc.slice(1), 10);
  await expect(page.locator('.barcode-list-item')).toHaveText([upc]);
  const short = ean8();
  await page.getByRole('button', { name: 'Scan and add barcode' }).click();
  await scan(page, short, 10, 'azerty');
  await expect(page.locator('.barcode-list-item')).toHaveText([upc, short]);
});

test('a scan into the quick-sell search goes to the cart; typing there still searches', async ({ page }) => {
  await openTill(page);
  const tea = await makeProduct(page, { name: uniqueTag('tea') });
  await openTill(page);
  const search = page.locator('.editor-sidebar input');
  await search.click();
  await pressKeys(
    page,
    [...'te'].map((key) => ({ key, code: `Key${key.toUpperCase()}` })),
    150,
  );

  for (const [i, layout] of (['us', 'azerty'] as const).entries()) {
    await scan(page, tea.barcodes![0], 10, layout);
    await expect(lineOf(page, tea.name).locator('.qty-display-btn')).toHaveText(String(i + 1));
    await expect(search).toHaveValue('te');
    await expect(search).toBeFocused();
  }

  // Typed by hand, the rest of the name finds the tile, and Enter adds nothing.
  await search.pressSequentially(tea.name.slice(2), { delay: 120 });
  await expect(page.locator('.quick-sell-card', { hasText: tea.name })).toBeVisible();
  await search.press('Enter');
  await expect(search).toHaveValue(tea.name);
  await expect(overlay(page)).toHaveCount(0);
  await expect(lineOf(page, tea.name).locator('.qty-display-btn')).toHaveText('2');
});

test('an AZERTY scan into the inventory search finds the product', async ({ page }) => {
  await openTill(page);
  const product = await makeProduct(page, { name: uniqueTag('Semoule') });
  await openPage(page);
  await page.keyboard.press('Control+2');
  await expect(page.locator('.search-input-wrapper input')).toBeFocused();
  await scan(page, product.barcodes![0], 10, 'azerty');
  await expect(page.locator('.inventory-tr')).toHaveCount(1);
  await expect(page.locator('.inventory-tr')).toContainText(product.name);
});

test('a code typed by hand at the till, from F2 or the search row', async ({ page }) => {
  await openTill(page);
  const product = await makeProduct(page, { name: uniqueTag('Damaged label') });
  await openTill(page);
  const field = page.getByLabel('Barcode', { exact: true });

  await pressKeys(page, [{ key: 'F2', code: 'F2' }], 0);
  await expect(field).toBeFocused();
  await pressKeys(
    page,
    [...product.barcodes![0]].map((d) => digitKey(d, 'azerty')),
    60,
  );
  await expect(field).toHaveValue(product.barcodes![0]);
  await field.press('Enter');
  await expect(overlay(page)).toHaveCount(0);
  await expect(lineOf(page, product.name)).toHaveCount(1);

  await page.getByRole('button', { name: 'Type a barcode' }).click();
  await field.fill('123');
  await field.press('Enter');
  await expect(page.locator('.barcode-fault')).toContainText('this one has 3');
});

test('number fields open selected, read the digit row by its key, and refuse other text', async ({
  page,
}) => {
  await openTill(page);
  const piece = await makeProduct(page, { name: uniqueTag('Piece') });
  const olives = await makeProduct(page, { name: uniqueTag('Olives'), sell_price: 1000, is_weighable: true });
  await openTill(page);

  await scan(page, piece.barcodes![0], 10);
  await lineOf(page, piece.name).locator('.qty-display-btn').click();
  const quantity = page.locator('.modal-stepper input');
  await expect(quantity).toHaveValue('1');
  await pressKeys(page, [digitKey('2', 'azerty')], 0);
  await expect(quantity).toHaveValue('2');
  await quantity.press('Enter');
  await expect(lineOf(page, piece.name).locator('.qty-display-btn')).toHaveText('2');

  // On a French keyboard the unshifted row types & à à; with the letter before, nothing
  // but the digits lands.
  await scan(page, olives.barcodes![0], 10);
  const price = page.getByLabel('Price');
  await expect(price).toBeFocused();
  await pressKeys(page, [{ key: 'a', code: 'KeyQ' }, ...[...'100'].map((d) => digitKey(d, 'azerty'))], 80);
  await expect(price).toHaveValue('100');
  await expect(page.getByLabel('Weight')).toHaveValue('100');
  await price.press('Enter');

  // Reopened filled, the weight's value is replaced by what is typed.
  await lineOf(page, olives.name).locator('.qty-display-btn').click();
  await expect(price).toHaveValue('100.00');
  await pressKeys(
    page,
    [...'50'].map((d) => digitKey(d, 'azerty')),
    80,
  );
  await expect(price).toHaveValue('50');
});

test('return and damage dialogs: Tab goes from the quantity to the reason, Enter confirms', async ({
  page,
}) => {
  await openTill(page);
  const product = await makeProduct(page, { name: uniqueTag('Jar'), track_stock: true, stock_qty: 9 });
  await openTill(page);
  for (let i = 1; i <= 4; i++) await scan(page, product.barcodes![0], 10);
  await expect(rows(page).locator('.qty-display-btn')).toHaveText('4');

  for (const [item, left] of [
    ['Return Product', '3'],
    ['Damage Declaration', '2'],
  ]) {
    await rows(page).first().click({ button: 'right' });
    await page.getByRole('menuitem', { name: item }).click();
    const quantity = page.getByRole('spinbutton', { name: 'Quantity' });
    await expect(quantity).toBeFocused();
    await pressKeys(page, [digitKey('1', 'us')], 0);
    await quantity.press('Tab');
    await expect(page.locator('.modal-text-input')).toBeFocused();
    await page.keyboard.type(' seal broken ');
    await page.keyboard.press('Enter');
    await expect(overlay(page)).toHaveCount(0);
    await expect(rows(page).locator('.qty-display-btn')).toHaveText(left);
  }
});

test('a refused scan and a finished sale each make their own sound; none once turned off', async ({
  page,
}) => {
  // Every note the page starts, by its pitch.
  await page.addInitScript(() => {
    const notes: number[] = [];
    (window as unknown as { notes: number[] }).notes = notes;
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (this: OscillatorNode, ...args: [number?]) {
      notes.push(this.frequency.value);
      return start.apply(this, args);
    };
  });
  const notes = () => page.evaluate(() => (window as unknown as { notes: number[] }).notes.splice(0));
  await openTill(page);
  const product = await makeProduct(page, { name: uniqueTag('Sound') });
  await openTill(page);

  await scan(page, '123456789', 10);
  await expect(overlay(page)).toHaveCount(1);
  await enter(page);
  await scan(page, '2999999999999', 10);
  await expect(page.locator('.modal-title')).toHaveText('Product Not Found');
  await page.keyboard.press('Escape');
  const refused = await notes();
  await scan(page, product.barcodes![0], 10);
  await expect(rows(page)).toHaveCount(1);
  await page.keyboard.press(' ');
  await expect(rows(page)).toHaveCount(0);
  await expect
    .poll(() => page.evaluate(() => (window as unknown as { notes: number[] }).notes.length))
    .toBe(2);
  const sold = await notes();
  expect(refused).toHaveLength(4);
  expect(refused.slice(0, 2)).toEqual(refused.slice(2));
  expect(sold).not.toEqual(refused.slice(0, 2));

  await page.keyboard.press('Control+Comma');
  await page.locator('.toggle-switch', { has: page.getByLabel('Sounds') }).click();
  await page.keyboard.press('Escape');
  await scan(page, '123456789', 10);
  await expect(overlay(page)).toHaveCount(1);
  expect(await notes()).toEqual([]);
});

import { expect, test, type Page } from '@playwright/test';
import Papa from 'papaparse';
import { spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { strFromU8, unzipSync } from 'fflate';
import writeXlsxFile from 'write-excel-file/node';
import { checkDigit } from '../src/lib/barcode';
import { translate } from '../src/lib/i18n';
import { isKnownReason } from '../src/lib/importReasons';
import type { Client, ImportResult, Product } from '../src/lib/types';
import { bridge, openPage, saveProduct, screenshots, uniqueCode, uniqueTag } from './store';

// Text in Windows-1256, as an Arabic Windows' Excel saves a CSV: each character's byte
// found through the decoder of that code page.
function windows1256(text: string): Buffer {
  const decoder = new TextDecoder('windows-1256');
  const byteOf = new Map<string, number>();
  for (let byte = 0; byte < 256; byte++) byteOf.set(decoder.decode(new Uint8Array([byte])), byte);
  return Buffer.from([...text].map((char) => byteOf.get(char) ?? 0x3f));
}

// An EAN-8 of its own with a right check digit.
function uniqueEan8(): string {
  const body = uniqueCode().slice(-7);
  const sum = [...body].reduce((total, digit, i) => total + Number(digit) * (i % 2 === 0 ? 3 : 1), 0);
  return body + String((10 - (sum % 10)) % 10);
}

async function openInventory(page: Page, lang = 'en', theme = 'light'): Promise<void> {
  await openPage(page, lang, theme);
  await page.keyboard.press('Control+2');
  await expect(page.locator('main[data-view="stock"]')).toBeVisible();
}

// Through the Import button and the file chooser it opens, as a user picks a file.
async function pickFile(page: Page, name: string, buffer: Buffer): Promise<void> {
  const chooser = page.waitForEvent('filechooser');
  await page.getByTestId('import-file').locator('xpath=following-sibling::button[1]').click();
  await (await chooser).setFiles({ name, mimeType: 'application/octet-stream', buffer });
}

async function catalogue(page: Page): Promise<Product[]> {
  return page.evaluate(() => window.go.main.App.GetCatalog()) as Promise<Product[]>;
}

const dialog = (page: Page) => page.locator('.import-modal');
const count = (page: Page, key: string) => dialog(page).locator(`[data-count="${key}"] .import-count-value`);

// A French shop's file saved by Arabic Windows: semicolons, decimal commas, a name with the
// separator inside quotes, a UPC-A, an EAN-8, a blank line, a barcode given twice and an
// amount that is none.
function shopFile(tag: string) {
  const ean13 = uniqueCode();
  const upc = uniqueCode().slice(1);
  const ean8 = uniqueEan8();
  const arabic = `سكر أبيض ${tag}`;
  const lines = [
    "Code-barres;Désignation;Prix d'achat;Prix de vente;Qté;Au poids",
    `${ean13};"Sucre; 1 kg ${tag}";80;"1 234,50";10;non`,
    `${upc};Thé vert ${tag};100;150,5;;non`,
    `${ean8};${arabic};50;75;5;نعم`,
    '',
    `${ean13};Doublon ${tag};1;2;3;non`,
    `;Sans prix ${tag};abc;;;`,
  ];
  return { ean13, upc, ean8, arabic, bytes: windows1256(lines.join('\r\n') + '\r\n') };
}

test('import: a CSV in Windows-1256 through the picker, its preview, the dry run and the write', async ({
  page,
}) => {
  const tag = uniqueTag('csv');
  const file = shopFile(tag);
  await openInventory(page);
  await pickFile(page, 'produits.csv', file.bytes);

  const preview = dialog(page).locator('.import-preview');
  await expect(dialog(page).getByTestId('import-encoding')).toHaveValue('windows-1256');
  await expect(preview.locator('th')).toHaveText([
    'Code-barres',
    'Désignation',
    "Prix d'achat",
    'Prix de vente',
    'Qté',
    'Au poids',
  ]);
  await expect(preview.locator('tbody tr')).toHaveCount(6);
  await expect(preview.locator('tbody tr').nth(0).locator('td')).toHaveText([
    file.ean13,
    `Sucre; 1 kg ${tag}`,
    '80',
    '1 234,50',
    '10',
    'non',
  ]);
  await expect(preview.locator('tbody tr').nth(2).locator('td').nth(1)).toHaveText(file.arabic);
  for (const [field, column] of [
    ['barcode', '0'],
    ['name', '1'],
    ['cost_price', '2'],
    ['sell_price', '3'],
    ['stock_qty', '4'],
    ['is_weighable', '5'],
  ]) {
    await expect(dialog(page).locator(`select[data-field="${field}"]`)).toHaveValue(column);
  }

  // A wrong encoding shows at once in the preview, and the right one brings it back.
  await dialog(page).getByTestId('import-encoding').selectOption('windows-1252');
  await expect(preview.locator('tbody tr').nth(2).locator('td').nth(1)).not.toHaveText(file.arabic);
  await dialog(page).getByTestId('import-encoding').selectOption('windows-1256');
  await expect(preview.locator('tbody tr').nth(2).locator('td').nth(1)).toHaveText(file.arabic);

  await dialog(page).getByRole('button', { name: 'Check' }).click();
  await expect(count(page, 'created')).toHaveText('3');
  await expect(count(page, 'updated')).toHaveText('0');
  await expect(count(page, 'unchanged')).toHaveText('0');
  await expect(count(page, 'refused')).toHaveText('2');
  // Numbered as in the file: the header is row 1 and the blank line row 5.
  await expect(dialog(page).locator('.import-refused-row')).toHaveText(['Row 6', 'Row 7']);
  await expect(dialog(page).locator('.import-refused-reason')).toHaveText([
    `Barcode ${file.ean13} is already on row 2.`,
    'Cost Price: “abc” is not an amount.',
  ]);
  // Nothing is written by the check.
  expect((await catalogue(page)).filter((p) => p.name.includes(tag))).toHaveLength(0);

  await dialog(page).getByRole('button', { name: 'Import' }).click();
  await expect(dialog(page).getByRole('status')).toHaveText('Imported: 3 new, 0 updated.');
  await dialog(page).getByRole('button', { name: 'Close' }).last().click();
  await expect(dialog(page)).toHaveCount(0);

  await page.getByPlaceholder('Search by name or barcode...').fill(tag);
  await expect(page.locator('.inventory-tr .product-name-cell')).toHaveText([
    `Sucre; 1 kg ${tag}`,
    `Thé vert ${tag}`,
    file.arabic,
  ]);
  const made = new Map((await catalogue(page)).filter((p) => p.name.includes(tag)).map((p) => [p.name, p]));
  expect(made.get(`Sucre; 1 kg ${tag}`)).toMatchObject({
    barcodes: [file.ean13],
    cost_price: 80,
    sell_price: 1234.5,
    track_stock: true,
    stock_qty: 10,
    is_weighable: false,
  });
  expect(made.get(`Thé vert ${tag}`)).toMatchObject({
    barcodes: [`0${file.upc}`],
    sell_price: 150.5,
    track_stock: false,
  });
  expect(made.get(file.arabic)).toMatchObject({ barcodes: [file.ean8], stock_qty: 5, is_weighable: true });
});

test('import: a workbook written by the test, numbers as its cells hold them', async ({ page }) => {
  const tag = uniqueTag('xlsx');
  const codes = [uniqueCode(), uniqueCode()];
  const buffer = await writeXlsxFile([
    ['Barcode', 'Name', 'Cost', 'Price', 'Stock', 'Weighable'],
    [codes[0], `Rice ${tag}`, 12.75, 20, 7, 'no'],
    [codes[1], `Olives ${tag}`, 0.1, 0.3, 2.5, 'yes'],
  ]).toBuffer();
  await openInventory(page);
  await pickFile(page, 'products.xlsx', buffer);
  const preview = dialog(page).locator('.import-preview');
  await expect(preview.locator('tbody tr').nth(1).locator('td')).toHaveText([
    codes[1],
    `Olives ${tag}`,
    '0.1',
    '0.3',
    '2.5',
    'yes',
  ]);
  await dialog(page).getByRole('button', { name: 'Check' }).click();
  await expect(count(page, 'created')).toHaveText('2');
  await expect(count(page, 'refused')).toHaveText('0');
  await dialog(page).getByRole('button', { name: 'Import' }).click();
  await expect(dialog(page).getByRole('status')).toHaveText('Imported: 2 new, 0 updated.');
  const made = (await catalogue(page)).filter((p) => p.name.includes(tag));
  expect(made.map((p) => [p.barcodes, p.cost_price, p.sell_price, p.stock_qty, p.is_weighable])).toEqual([
    [[codes[0]], 12.75, 20, 7, false],
    [[codes[1]], 0.1, 0.3, 2.5, true],
  ]);
});

// What a shop gets from LibreOffice: a CSV opened in Calc and saved as a workbook, where
// every code became a number and every text starting with = a formula.
function libreOfficeWorkbook(dir: string, csv: string): Buffer {
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'codes.csv'), csv);
  const converted = spawnSync(
    'soffice',
    [
      '--headless',
      `-env:UserInstallation=file://${join(dir, 'profile')}`,
      '--convert-to',
      'xlsx',
      '--outdir',
      dir,
      join(dir, 'codes.csv'),
    ],
    { encoding: 'utf8' },
  );
  expect(converted.status, converted.stderr).toBe(0);
  return readFileSync(join(dir, 'codes.xlsx'));
}

test('import: a workbook saved by LibreOffice gets back the leading zeros its number cells dropped', async ({
  page,
}, testInfo) => {
  const tag = uniqueTag('lo');
  const digits = (count: number) => uniqueCode().slice(-count);
  const withCheck = (body: string) => body + checkDigit(body);
  const upc = withCheck(`01${digits(9)}`);
  const ean8 = withCheck(`01${digits(5)}`);
  const wrongBody = `01${digits(9)}`;
  const wrong = wrongBody + ((checkDigit(wrongBody) + 1) % 10);
  const workbook = libreOfficeWorkbook(
    testInfo.outputPath('libreoffice'),
    ['Barcode,Name,Price', `${upc},Lait ${tag},95`, `${ean8},Gomme ${tag},10`, `${wrong},Faux ${tag},5`].join(
      '\n',
    ),
  );
  await openInventory(page);
  await pickFile(page, 'codes.xlsx', workbook);
  // As the shop sees it in Calc: the zero is gone.
  await expect(dialog(page).locator('.import-preview tbody tr td:first-child')).toHaveText([
    upc.slice(1),
    ean8.slice(1),
    wrong.slice(1),
  ]);
  await dialog(page).getByRole('button', { name: 'Check' }).click();
  await expect(count(page, 'created')).toHaveText('2');
  await expect(count(page, 'refused')).toHaveText('1');
  const notes = dialog(page).locator('.import-note-list');
  await expect(notes.locator('.import-note-row')).toHaveText(['Row 2', 'Row 3']);
  await expect(notes.locator('.import-refused-reason')).toHaveText([
    `Leading zero restored: 0${upc}.`,
    `Leading zero restored: ${ean8}.`,
  ]);
  // A check digit that does not hold with the zero back: refused as the cell reads.
  await expect(
    dialog(page).locator('.import-refused-list:not(.import-note-list) .import-refused-reason'),
  ).toHaveText([`A barcode has 8, 12 or 13 digits; ${wrong.slice(1)} has 11.`]);
  await page.screenshot({ path: join(screenshots, 'import-zeros-restored-en.png') });
  await dialog(page).getByRole('button', { name: 'Import' }).click();
  await expect(dialog(page).getByRole('status')).toHaveText('Imported: 2 new, 0 updated.');
  const made = (await catalogue(page)).filter((p) => p.name.includes(tag));
  expect(made.map((p) => [p.name, p.barcodes])).toEqual([
    [`Lait ${tag}`, [`0${upc}`]],
    [`Gomme ${tag}`, [ean8]],
  ]);
});

test('import: a file without codes imported again updates its products rather than adding them twice', async ({
  page,
}) => {
  const tag = uniqueTag('again');
  const file = (rows: string[]) => Buffer.from(['Nom;Prix de vente', ...rows].join('\r\n'));
  await openInventory(page);
  await pickFile(page, 'vrac.csv', file([`Pois chiches ${tag};180`, `حمص ${tag};200`]));
  await dialog(page).getByRole('button', { name: 'Check' }).click();
  await expect(count(page, 'created')).toHaveText('2');
  await dialog(page).getByRole('button', { name: 'Import' }).click();
  await expect(dialog(page).getByRole('status')).toHaveText('Imported: 2 new, 0 updated.');
  await dialog(page).getByRole('button', { name: 'Close' }).last().click();

  // The same names, written otherwise: case and spaces do not make another product.
  await pickFile(page, 'vrac.csv', file([`  POIS   chiches ${tag} ;190`, `حمص ${tag};200`]));
  await dialog(page).getByRole('button', { name: 'Check' }).click();
  await expect(count(page, 'created')).toHaveText('0');
  await expect(count(page, 'updated')).toHaveText('1');
  await expect(count(page, 'unchanged')).toHaveText('1');
  await dialog(page).getByRole('button', { name: 'Import' }).click();
  await expect(dialog(page).getByRole('status')).toHaveText('Imported: 0 new, 1 updated.');
  const made = (await catalogue(page)).filter((p) => p.name.includes(tag));
  expect(made.map((p) => [p.name, p.sell_price])).toEqual([
    [`POIS   chiches ${tag}`, 190],
    [`حمص ${tag}`, 200],
  ]);
});

// The store of these tests was seeded with the built-in catalogue. The file lists all of
// it but two products, which are the ones that go; the tiles of the quick-sell panel are
// not among them, for the other tests' sake.
test('import: the built-in sample products never sold go when asked, and those the file names stay', async ({
  page,
  request,
}) => {
  const tag = uniqueTag('sample');
  const lines = Papa.parse<string[]>(
    readFileSync(new URL('../../src/seed/catalogue.csv', import.meta.url), 'utf8').trim(),
  ).data;
  const builtin = lines.slice(1).map(([codes, name, , , tile]) => ({
    code: codes!.split('-')[0]!.trim(),
    name: name!.trim(),
    tile: ['1', 'true'].includes((tile ?? '').trim().toLowerCase()),
  }));
  const stored = await bridge<Product[]>(request, 'GetCatalog');
  const present = builtin.filter((b) =>
    stored.some((p) => p.name === b.name && p.barcodes?.includes(b.code)),
  );
  const leaving = present.filter((b) => !b.tile).slice(0, 2);
  expect(leaving).toHaveLength(2);
  const listed = present.filter((b) => !leaving.includes(b));
  const csv = [
    'Barcode,Name,Price',
    ...listed.map((b) => `${b.code},"${b.name.replaceAll('"', '""')}",`),
    `${uniqueCode()},Ours ${tag},50`,
  ].join('\n');

  await openInventory(page);
  await pickFile(page, 'catalogue.csv', Buffer.from(csv));
  const remove = dialog(page).getByTestId('import-remove-builtin');
  await expect(remove).not.toBeChecked();
  await dialog(page).getByRole('button', { name: 'Check' }).click();
  await expect(count(page, 'removed')).toHaveCount(0);
  await dialog(page).getByRole('button', { name: 'Back' }).click();
  await remove.check();
  await dialog(page).getByRole('button', { name: 'Check' }).click();
  await expect(count(page, 'created')).toHaveText('1');
  await expect(count(page, 'removed')).toHaveText('2');
  await expect(count(page, 'unchanged')).toHaveText(String(listed.length));
  expect((await catalogue(page)).length).toBe(stored.length);
  await dialog(page).getByRole('button', { name: 'Import' }).click();
  await expect(dialog(page).getByRole('status')).toHaveText(
    'Imported: 1 new, 0 updated; 2 sample products removed.',
  );
  await dialog(page).getByRole('button', { name: 'Close' }).last().click();

  const after = await catalogue(page);
  for (const b of leaving) expect(after.some((p) => p.name === b.name)).toBe(false);
  for (const b of listed) expect(after.some((p) => p.name === b.name)).toBe(true);
  // Gone from the page's copy too, without reading the catalogue again.
  await page.getByPlaceholder('Search by name or barcode...').fill(leaving[0]!.code);
  await expect(page.locator('.inventory-tr')).toHaveCount(0);
  // The next import asks again.
  await pickFile(page, 'catalogue.csv', Buffer.from(csv));
  await expect(remove).not.toBeChecked();
});

// Every refusal the backend sends through the bridge is one the page says in its own
// words: its code known, with each value its message needs.
test('import: each refusal reason of the backend is known to the page', async ({ request }) => {
  const repeated = uniqueCode();
  const own = uniqueCode();
  const sharedPack = uniqueCode();
  const stored = await saveProduct(request, { name: uniqueTag('held'), barcodes: [uniqueCode()] });
  const pack = (pack_barcode: string, pack_quantity: string, barcode = uniqueCode()) => ({
    barcode,
    name: 'x',
    pack_barcode,
    pack_quantity,
  });
  const rows = [
    { barcode: '12AB', name: 'x' },
    { barcode: '96385075', name: 'x' },
    { barcode: '12345', name: 'x' },
    { name: 'x', cost_price: 'abc' },
    { name: 'x', sell_price: '-1' },
    { name: 'x', stock_qty: '9'.repeat(20) },
    { name: 'x', is_weighable: 'maybe' },
    { barcode: repeated, name: 'x' },
    { barcode: repeated, name: 'y' },
    { barcode: uniqueCode() },
    pack('12AB', '6'),
    pack('96385075', '6'),
    pack('12345', '6'),
    pack(`${uniqueCode()} | ${uniqueCode()}`, '6'),
    pack('', '6'),
    pack(uniqueCode(), ''),
    pack(uniqueCode(), '2.5'),
    pack(own, '6', own),
    pack(stored.barcodes[0]!, '6'),
    pack(sharedPack, '6'),
    pack(sharedPack, '12'),
  ];
  const result = await bridge<ImportResult>(request, 'ImportProducts', rows, {
    dry_run: true,
    existing: 'update',
  });
  expect(result.refused.map((r) => r.row)).toEqual([
    1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21,
  ]);
  expect(result.refused.filter((r) => !isKnownReason(r))).toEqual([]);
});

test('import: a file of another kind is refused in one line, nothing sent', async ({ page }) => {
  await openInventory(page);
  let sent = 0;
  page.on('request', (request) => {
    if (request.url().includes('/bridge/ImportProducts')) sent++;
  });
  for (const name of ['notes.pdf', 'old.xls', 'renamed.xlsx']) {
    await pickFile(page, name, Buffer.from('not a product list'));
    await expect(page.locator('.import-refusal')).toHaveText(
      'Only a CSV or an Excel (.xlsx) file can be imported.',
    );
    await expect(dialog(page)).toHaveCount(0);
  }
  expect(sent).toBe(0);
});

test('export: the inventory as a workbook reads back as the same products, packs included', async ({
  page,
  request,
}, testInfo) => {
  const tag = uniqueTag('trip');
  const pasta = {
    name: `Pâtes, 500 g ${tag}`,
    cost_price: 45.5,
    sell_price: 60,
    barcodes: [uniqueCode()],
    packs: [
      { barcode: uniqueCode(), quantity: 6 },
      { barcode: uniqueCode(), quantity: 24 },
    ],
    track_stock: true,
    stock_qty: 12,
  };
  const made = [
    await saveProduct(request, pasta),
    await saveProduct(request, {
      name: `زيتون ${tag}`,
      cost_price: 300,
      sell_price: 420.25,
      barcodes: [uniqueCode()],
      is_weighable: true,
    }),
  ];
  await openInventory(page, 'fr');
  await page.locator('[data-export="inventory"]').click();
  const downloaded = page.waitForEvent('download');
  await page.locator('.modal-content').getByRole('button', { name: 'Exporter' }).click();
  const download = await downloaded;
  expect(download.suggestedFilename()).toMatch(/^inventaire-\d{4}-\d{2}-\d{2}\.xlsx$/);
  const path = testInfo.outputPath(`${tag}.xlsx`);
  await download.saveAs(path);

  for (const product of made) await bridge(request, 'DeleteProduct', product.id);
  await page.reload();
  await page.keyboard.press('Control+2');
  await pickFile(page, 'inventaire.xlsx', readFileSync(path));
  await dialog(page).getByRole('button', { name: 'Vérifier' }).click();
  await expect(count(page, 'created')).toHaveText('2');
  await expect(count(page, 'refused')).toHaveText('0');
  await dialog(page).getByRole('button', { name: 'Importer' }).click();
  await expect(dialog(page).getByRole('status')).toContainText('2 nouveaux');

  const back = (await catalogue(page)).filter((p) => p.name.includes(tag));
  const fields = (p: Product) => [
    p.name,
    p.barcodes,
    p.cost_price,
    p.sell_price,
    p.track_stock,
    p.stock_qty,
    p.is_weighable,
    p.packs,
  ];
  expect(made[0]).toMatchObject({ packs: pasta.packs });
  expect(back.map(fields).sort()).toEqual(made.map((p) => fields(p as unknown as Product)).sort());
});

test('export: the sales of the period and the clients as CSV for French Excel', async ({ page, request }) => {
  const tag = uniqueTag('exp');
  const client = await bridge<Client>(request, 'SaveClient', `Client ${tag}`);
  const product = await saveProduct(request, {
    name: `Café ${tag}`,
    cost_price: 100,
    sell_price: 150.5,
    barcodes: [uniqueCode()],
  });
  const line = {
    product_id: product.id,
    name: product.name,
    quantity: 2,
    cost_price: 100,
    sell_price: 150.5,
  };
  await bridge(request, 'ProcessSale', [line], client.id, randomBytes(16).toString('hex'));
  await bridge(request, 'ProcessReturn', product.id, 1, 'abîmé');

  await openPage(page);
  for (const [shortcut, kind, expected] of [
    [
      'Control+4',
      'sales',
      [
        `Sale;`,
        `;Client ${tag};;Café ${tag};2;100;150,5;301;101`,
        `Returned Items;;abîmé;Café ${tag};1;100;150,5;-150,5;-50,5`,
      ],
    ],
    ['Control+3', 'clients', ['Client Name;Balance', `Client ${tag};301`]],
  ] as const) {
    await page.keyboard.press(shortcut);
    // The view's own rows are loaded before they are exported.
    await expect(page.locator(`main[data-view="${kind === 'sales' ? 'statistics' : kind}"]`)).toContainText(
      tag,
    );
    await page.locator(`[data-export="${kind}"]`).click();
    await page.locator('.modal-content').getByLabel('CSV').check();
    await page.locator('.modal-content').getByLabel('Semicolon (;) for French Excel').check();
    const downloaded = page.waitForEvent('download');
    await page.locator('.modal-content').getByRole('button', { name: 'Export' }).click();
    const download = await downloaded;
    expect(download.suggestedFilename()).toMatch(new RegExp(`^${kind}-\\d{4}-\\d{2}-\\d{2}\\.csv$`));
    const bytes = readFileSync(await download.path());
    expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    const text = bytes.toString('utf8');
    for (const part of expected) expect(text).toContain(part);
  }
});

for (const lang of ['fr', 'ar'] as const) {
  for (const theme of ['light', 'dark'] as const) {
    test(`screenshots: the import's columns and dry run, ${lang}, ${theme}`, async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 800 });
      const file = shopFile(uniqueTag('shot'));
      await openInventory(page, lang, theme);
      await pickFile(page, 'produits.csv', file.bytes);
      await expect(dialog(page).locator('.import-preview tbody tr')).toHaveCount(6);
      await page.screenshot({ path: join(screenshots, `import-mapping-${lang}-${theme}.png`) });
      await dialog(page).locator('.btn-modal-confirm').click();
      await expect(count(page, 'refused')).toHaveText('2');
      await expect(dialog(page).locator('.import-refused-reason').first()).toHaveText(
        translate(lang, 'import_reason_repeated', { code: file.ean13, row: 2 }),
      );
      await page.screenshot({ path: join(screenshots, `import-dry-run-${lang}-${theme}.png`) });
    });
  }
}

// A workbook whose codes are numbers, and the sample's removal asked: the dry run's notes
// and counts in both languages of the shop.
for (const lang of ['fr', 'ar'] as const) {
  test(`screenshots: the dry run's notes and the sample's removal, ${lang}`, async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 800 });
    const tag = uniqueTag('notes');
    const upc = `01${uniqueCode().slice(-9)}`;
    const buffer = await writeXlsxFile([
      ['Code-barres', 'Désignation', 'Prix de vente'],
      [Number(upc + checkDigit(upc)), `Lait ${tag}`, 95],
      [Number(uniqueCode()), `Huile ${tag}`, 300],
    ]).toBuffer();
    await openInventory(page, lang);
    await pickFile(page, 'produits.xlsx', buffer);
    await dialog(page).getByTestId('import-remove-builtin').check();
    await page.screenshot({ path: join(screenshots, `import-remove-builtin-${lang}.png`) });
    await dialog(page).locator('.btn-modal-confirm').click();
    await expect(dialog(page).locator('.import-note-list li')).toHaveCount(1);
    await expect(count(page, 'removed')).not.toHaveText('');
    await page.screenshot({ path: join(screenshots, `import-notes-${lang}.png`) });
  });
}

// Names a spreadsheet would take for formulas, exported as CSV and opened by LibreOffice:
// every one stays text, none becomes a formula.
test('export: CSV cells that look like formulas stay text in LibreOffice', async ({ page }, testInfo) => {
  const tag = uniqueTag('formula');
  const names = [`=1+1 ${tag}`, `=HYPERLINK("http://x";"${tag}")`, `+213 ${tag}`, `@SUM ${tag}`];
  for (const name of names) await bridge(page.request, 'SaveClient', name);
  await openPage(page);
  await page.keyboard.press('Control+3');
  await expect(page.locator('main[data-view="clients"]')).toContainText(tag);
  await page.locator('[data-export="clients"]').click();
  await page.locator('.modal-content').getByLabel('CSV').check();
  const downloaded = page.waitForEvent('download');
  await page.locator('.modal-content').getByRole('button', { name: 'Export' }).click();
  const csv = readFileSync(await (await downloaded).path(), 'utf8');

  const files = unzipSync(libreOfficeWorkbook(testInfo.outputPath('lo-formulas'), csv));
  const sheet = strFromU8(files['xl/worksheets/sheet1.xml']!);
  expect(sheet).not.toMatch(/<f[ >]/);
  const strings = strFromU8(files['xl/sharedStrings.xml']!);
  for (const name of names) {
    const xml = `'${name}`.replaceAll('&', '&amp;').replaceAll('"', '&quot;').replaceAll("'", '&apos;');
    expect(strings).toContain(xml);
  }
});

import { expect, test, type Page } from '@playwright/test';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { translate } from '../src/lib/i18n';
import type { RasterImage } from '../src/lib/raster';
import type { ClientHistoryResponse, PrinterSettings, Product, Sale } from '../src/lib/types';
import { decodeJobs, type PrinterJob } from './escpos';
import { bundleReceiptLib } from './receiptLib';
import { openPage, uniqueTag } from './store';
import { call, ean, makeProduct, openTill, rows, salesOf, scan } from './till';

// Receipts from the page to a file standing for the printer: the bytes written are read
// back as ESC/POS and their image compared dot for dot with the page's own drawing of
// the same receipt, made by the page's receipt code bundled and run in the same page.

const SHOP = {
  receipt_header: ['Épicerie Nour', 'حي السلام، وهران', 'Tél. 041 00 00 00'],
  receipt_footer: ['Merci de votre visite'],
};
// The moment of every sale here, so that the receipt's date is known.
const NOW = new Date('2025-06-01T10:30:00');

let receiptLib = '';

test.beforeAll(async () => {
  receiptLib = await bundleReceiptLib();
});

function settings(printer: string, fields: Partial<PrinterSettings> = {}): PrinterSettings {
  return {
    receipt_printer: printer,
    receipt_width: 576,
    print_receipts: 'always',
    open_drawer: false,
    ...SHOP,
    ...fields,
  };
}

// The jobs in the printer's file once it holds `count` complete ones (a job is complete
// with its cut, or with its pulse for a drawer alone).
async function printed(path: string, count = 1): Promise<PrinterJob[]> {
  let jobs: PrinterJob[] = [];
  await expect
    .poll(() => {
      try {
        jobs = existsSync(path) ? decodeJobs(readFileSync(path)) : [];
      } catch {
        jobs = [];
      }
      return jobs.filter((j) => j.cuts > 0 || (j.height === 0 && j.pulses > 0)).length;
    })
    .toBe(count);
  return jobs;
}

type Drawn =
  | {
      kind: 'sale';
      lang: string;
      sale: {
        number: number;
        items: unknown[];
        client?: unknown;
        copy?: boolean;
        date?: string;
        total?: number;
        paid?: unknown;
      };
    }
  | { kind: 'test'; lang: string };

// The page's drawing of a receipt, as it would print it now.
async function drawn(page: Page, what: Drawn, width: number): Promise<RasterImage> {
  if (!(await page.evaluate(() => 'receiptLib' in window))) await page.addScriptTag({ content: receiptLib });
  const shop = { header: SHOP.receipt_header, footer: SHOP.receipt_footer };
  return page.evaluate(
    async ([what, shop, width]) => {
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      const lib = (window as any).receiptLib;
      const date = lib.localStamp(Date.now());
      const receipt =
        what.kind === 'sale'
          ? lib.saleReceipt({ date, ...what.sale }, shop, what.lang)
          : lib.testReceipt(width, date, shop, what.lang);
      return lib.receiptRaster(receipt, width) as RasterImage;
    },
    [what, shop, width] as const,
  );
}

// The rows a PackBits image stands for.
function unpacked(image: RasterImage): Buffer {
  const data = Buffer.from(image.data, 'base64');
  if (image.packing !== 'packbits') return data;
  const out: number[] = [];
  for (let at = 0; at < data.length;) {
    const count = data[at++]!;
    if (count < 128) out.push(...data.subarray(at, (at += count + 1)));
    else if (count > 128) out.push(...Array<number>(257 - count).fill(data[at++]!));
  }
  return Buffer.from(out);
}

// Both images are kept as PBM files (the same packed bits) when they differ, to look at.
function expectSameImage(job: PrinterJob, image: RasterImage): void {
  expect({ width: job.width, height: job.height }).toEqual({ width: image.width, height: image.height });
  const printedBits = Buffer.from(job.bits);
  const drawnBits = unpacked(image);
  const same = printedBits.equals(drawnBits);
  if (!same) {
    const pbm = (bits: Buffer) => Buffer.concat([Buffer.from(`P4\n${image.width} ${image.height}\n`), bits]);
    writeFileSync(test.info().outputPath('printed.pbm'), pbm(printedBits));
    writeFileSync(test.info().outputPath('drawn.pbm'), pbm(drawnBits));
  }
  // Compared as a whole, so that a difference does not print megabytes.
  expect(same, 'the printed image is the page’s drawing').toBe(true);
}

const itemOf = (p: Product, quantity = 1) => ({
  product_id: p.id,
  name: p.name,
  quantity,
  cost_price: p.cost_price,
  sell_price: p.sell_price,
  weighable: p.is_weighable,
});

async function lastSaleOf(page: Page, product: Product): Promise<Sale> {
  const sales = await salesOf(page, product.id);
  expect(sales).toHaveLength(1);
  return sales[0]!;
}

// A till in `lang` whose printer writes to `file`, with receipts as `fields` say.
async function tillPrintingTo(page: Page, file: string, lang: string, fields: Partial<PrinterSettings> = {}) {
  await page.clock.setFixedTime(NOW);
  await page.goto('/');
  await call(page, 'SavePrinterSettings', settings(file, fields));
}

test('a scanned sale finished with Space prints the page’s drawing of its receipt, in Arabic', async ({
  page,
}) => {
  const file = test.info().outputPath('printer.bin');
  await tillPrintingTo(page, file, 'ar');
  const milk = await makeProduct(page, { name: 'حليب كانديا 1 لتر', sell_price: 80 });
  const cheese = await makeProduct(page, {
    name: 'جبن مطبوخ البقرة الضاحكة علبة من أربع وعشرين قطعة بالحجم العائلي',
    sell_price: 1250.5,
  });
  const bread = await makeProduct(page, { name: 'خبز' });
  await openTill(page, 'ar');

  await scan(page, milk.barcodes![0]!);
  await scan(page, milk.barcodes![0]!);
  await scan(page, cheese.barcodes![0]!);
  await expect(rows(page)).toHaveCount(2);
  await page.keyboard.press(' ');
  // The till goes on at once: the cart is clear and the next scan lands.
  await expect(rows(page)).toHaveCount(0);
  await scan(page, bread.barcodes![0]!);
  await expect(rows(page)).toHaveCount(1);

  const [job] = await printed(file);
  expect(job).toMatchObject({ cuts: 1, pulses: 0 });
  const sale = await lastSaleOf(page, milk);
  // The lines in the cart's order, the last one scanned on top.
  const image = await drawn(
    page,
    { kind: 'sale', lang: 'ar', sale: { number: sale.id, items: [itemOf(cheese), itemOf(milk, 2)] } },
    576,
  );
  expectSameImage(job!, image);
});

test('a cash sale in French on 58 mm paper opens the drawer with its receipt', async ({ page }) => {
  const file = test.info().outputPath('printer.bin');
  await tillPrintingTo(page, file, 'fr', { receipt_width: 384, open_drawer: true });
  const cheese = await makeProduct(page, {
    name: 'Fromage fondu La Vache qui rit, boîte de 24 portions',
    sell_price: 640.5,
  });
  await openTill(page, 'fr');

  await scan(page, cheese.barcodes![0]!);
  await expect(rows(page)).toHaveCount(1);
  await page.keyboard.press(' ');
  await expect(rows(page)).toHaveCount(0);

  const [job] = await printed(file);
  expect(job).toMatchObject({ cuts: 1, pulses: 1, width: 384 });
  const sale = await lastSaleOf(page, cheese);
  expectSameImage(
    job!,
    await drawn(page, { kind: 'sale', lang: 'fr', sale: { number: sale.id, items: [itemOf(cheese)] } }, 384),
  );
});

test('a debt sale prints the client and the new balance, and never opens the drawer', async ({ page }) => {
  const file = test.info().outputPath('printer.bin');
  await tillPrintingTo(page, file, 'en', { open_drawer: true });
  const name = uniqueTag('Karim ');
  const client = await call<{ id: number }>(page, 'SaveClient', name);
  const oil = await makeProduct(page, { name: 'Sunflower oil 5 L', sell_price: 1150 });
  await openTill(page, 'en');

  await scan(page, oil.barcodes![0]!);
  await expect(rows(page)).toHaveCount(1);
  await page.locator('.cart-list').click({ button: 'right', position: { x: 300, y: 300 } });
  await page.getByRole('menuitem', { name: 'Debt Sale' }).click();
  await page.getByPlaceholder('Search').last().fill(name);
  await page.locator('.client-picker-item', { hasText: name }).click();
  await page.getByRole('button', { name: 'Confirm' }).click();
  await expect(rows(page)).toHaveCount(0);

  const [job] = await printed(file);
  expect(job).toMatchObject({ cuts: 1, pulses: 0 });
  const sale = await lastSaleOf(page, oil);
  const { balance } = await call<ClientHistoryResponse>(page, 'GetClientHistory', client.id);
  expect(balance).toBe(1150);
  const image = await drawn(
    page,
    { kind: 'sale', lang: 'en', sale: { number: sale.id, items: [itemOf(oil)], client: { name, balance } } },
    576,
  );
  expectSameImage(job!, image);
});

test('a 40-line sale reprinted from its statistics card prints in several bands', async ({ page }) => {
  const file = test.info().outputPath('printer.bin');
  // Receipts off after sales: a reprint prints all the same.
  await tillPrintingTo(page, file, 'en', { print_receipts: 'off' });
  const tag = uniqueTag('Line ');
  const items = Array.from({ length: 40 }, (_, i) => ({
    product_id: -1 - i,
    name: `${tag} ${i + 1}`,
    quantity: i + 1,
    cost_price: 0,
    sell_price: 10 + i,
  }));
  const number = await call<number>(page, 'ProcessSale', items, 0, uniqueTag('reprint'));
  await openTill(page, 'en');
  await page.keyboard.press('Control+4');
  const card = page.locator('.sale-card', { hasText: `${tag} 40` });
  await card.getByRole('button', { name: 'Print receipt' }).click();

  const [job] = await printed(file);
  expect(job!.bands).toBeGreaterThan(1);
  expect(job).toMatchObject({ cuts: 1, pulses: 0 });
  const stats = await call<{ sales: Sale[] }>(page, 'GetStatistics', '24h', '', '');
  const row = stats.sales.find((s) => s.id === number)!;
  const image = await drawn(
    page,
    { kind: 'sale', lang: 'en', sale: { number, date: row.date, items: row.items!, copy: true } },
    576,
  );
  expectSameImage(job!, image);
});

test('asked for, a receipt waits for F4 while the till goes on scanning', async ({ page }) => {
  const file = test.info().outputPath('printer.bin');
  await tillPrintingTo(page, file, 'en', { print_receipts: 'ask', open_drawer: true });
  const tea = await makeProduct(page, { name: 'Green tea', sell_price: 150 });
  await openTill(page, 'en');

  await scan(page, tea.barcodes![0]!);
  await expect(rows(page)).toHaveCount(1);
  await page.keyboard.press(' ');
  await expect(page.locator('.receipt-offer-bar')).toBeVisible();
  // The drawer opens for the cash at once, on its own.
  const [drawer] = await printed(file);
  expect(drawer).toMatchObject({ pulses: 1, cuts: 0, height: 0 });
  await scan(page, tea.barcodes![0]!);
  await expect(rows(page)).toHaveCount(1);
  await page.keyboard.press('F4');
  await expect(page.locator('.receipt-offer-bar')).toHaveCount(0);

  const jobs = await printed(file, 2);
  expect(jobs[1]).toMatchObject({ cuts: 1, pulses: 0 });
  const sale = (await salesOf(page, tea.id))[0]!;
  expectSameImage(
    jobs[1]!,
    await drawn(page, { kind: 'sale', lang: 'en', sale: { number: sale.id, items: [itemOf(tea)] } }, 576),
  );
});

test('a printer that cannot be opened: the sale stands, the failure shows, Print again prints once the path is fixed', async ({
  page,
}) => {
  const missing = test.info().outputPath(join('no-such-folder', 'printer.bin'));
  const file = test.info().outputPath('printer.bin');
  await tillPrintingTo(page, missing, 'en');
  const rice = await makeProduct(page, { name: 'Basmati rice 1 kg', sell_price: 390 });
  await openTill(page, 'en');

  await scan(page, rice.barcodes![0]!);
  await expect(rows(page)).toHaveCount(1);
  await page.keyboard.press(' ');
  await expect(rows(page)).toHaveCount(0);
  const failure = page.locator('.print-failure-bar');
  await expect(failure.locator('strong')).toHaveText('The receipt was not printed');
  await expect(failure.locator('.print-failure-reason')).toContainText(missing);
  const sale = await lastSaleOf(page, rice);

  // The stored settings, read at once, arrive late: the path typed before they arrive
  // must not be replaced by the one they hold.
  let answered!: () => void;
  const settingsAnswered = new Promise<void>((resolve) => (answered = resolve));
  await page.route('**/bridge/GetPrinterSettings', async (route) => {
    const response = await route.fetch();
    await new Promise((resolve) => setTimeout(resolve, 500));
    await route.fulfill({ response });
    answered();
  });
  await page.keyboard.press('Control+,');
  await page.getByLabel('Printer path').fill(file);
  await settingsAnswered;
  await page.locator('.printer-actions').getByRole('button', { name: 'Save' }).click();
  await expect(page.locator('.printer-saved')).toHaveText('Saved');
  await page.keyboard.press('Escape');
  await failure.getByRole('button', { name: 'Print again' }).click();
  await expect(failure).toHaveCount(0);

  const [job] = await printed(file);
  expectSameImage(
    job!,
    await drawn(page, { kind: 'sale', lang: 'en', sale: { number: sale.id, items: [itemOf(rice)] } }, 576),
  );
  expect(existsSync(missing)).toBe(false);
});

test('a path or a line the printer may not take is refused in the page’s language, and nothing is saved or written', async ({
  page,
}) => {
  const notes = test.info().outputPath('notes.txt');
  writeFileSync(notes, 'the shop’s notes');
  await page.goto('/');
  await call(page, 'SavePrinterSettings', settings(''));
  await openPage(page, 'fr');
  await page.keyboard.press('Control+,');
  const section = page.locator('.printer-settings');
  await section.getByLabel('Printer path').fill(notes);
  await section.locator('.printer-actions .btn-primary').click();
  await expect(section.locator('.printer-error')).toHaveText(
    `L'imprimante de tickets ${notes} n'est ni le port d'une imprimante ni un fichier de tickets (un nom finissant par .bin ou .prn).`,
  );
  await section.getByLabel('Printer path').fill('');
  await section.getByLabel('Receipt header').fill(`Épicerie\n${'—'.repeat(65)}`);
  await section.locator('.printer-actions .btn-primary').click();
  await expect(section.locator('.printer-error')).toHaveText(
    'La ligne 2 de l’en-tête a 65 caractères ; une ligne en a au plus 64.',
  );
  expect((await call<PrinterSettings>(page, 'GetPrinterSettings')).receipt_printer).toBe('');
  expect(readFileSync(notes, 'utf8')).toBe('the shop’s notes');
});

for (const lang of ['ar', 'fr']) {
  for (const theme of ['light', 'dark']) {
    test(`the printer settings and a failed test receipt, ${lang} ${theme}`, async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 1000 });
      await page.goto('/');
      await call(page, 'SavePrinterSettings', settings('', { print_receipts: 'ask', open_drawer: true }));
      await openPage(page, lang, theme);
      await page.keyboard.press('Control+,');
      const section = page.locator('.printer-settings');
      await expect(section.getByLabel('Receipt header')).toHaveValue(SHOP.receipt_header.join('\n'));
      await section.getByLabel('Printer path').fill(test.info().outputPath(join('missing', 'printer.bin')));
      await section.locator('.printer-actions .btn-secondary').click();
      await expect(page.locator('.print-failure-bar')).toBeVisible();
      await section.screenshot({ path: test.info().outputPath(`printer-settings-${lang}-${theme}.png`) });
      await page.screenshot({ path: test.info().outputPath(`print-failure-${lang}-${theme}.png`) });
    });
  }
}

// The receipt's lines as text, each amount as the page put it on paper.
async function receiptText(page: Page, sale: Extract<Drawn, { kind: 'sale' }>): Promise<string[]> {
  if (!(await page.evaluate(() => 'receiptLib' in window))) await page.addScriptTag({ content: receiptLib });
  return page.evaluate(
    ([what, shop]) => {
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      const lib = (window as any).receiptLib;
      const receipt = lib.saleReceipt({ date: lib.localStamp(Date.now()), ...what.sale }, shop, what.lang);
      const plain = (text: string) => text.replace(/[\u2066\u2069]/g, '');
      return (receipt.blocks as Record<string, string>[]).flatMap((b) =>
        b.kind === 'item'
          ? [`${b.name}: ${plain(b.amount!)}`]
          : b.kind === 'total' || b.kind === 'pair'
            ? [`${b.label ?? b.start}: ${plain(b.amount ?? b.end!)}`]
            : [],
      );
    },
    [sale, { header: SHOP.receipt_header, footer: SHOP.receipt_footer }] as const,
  );
}

// The printed bits as a PNG, for a person to look at.
async function keepAsPng(page: Page, job: PrinterJob, name: string): Promise<void> {
  const png = await page.evaluate(
    ([bits, width, height]) => {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const ctx = canvas.getContext('2d')!;
      const image = ctx.createImageData(width, height);
      const bytes = Uint8Array.from(atob(bits), (c) => c.charCodeAt(0));
      for (let i = 0; i < width * height; i++) {
        const black = (bytes[i >> 3]! >> (7 - (i & 7))) & 1;
        image.data.fill(black ? 0 : 255, i * 4, i * 4 + 3);
        image.data[i * 4 + 3] = 255;
      }
      ctx.putImageData(image, 0, 0);
      return canvas.toDataURL('image/png').split(',')[1]!;
    },
    [Buffer.from(job.bits).toString('base64'), job.width, job.height] as const,
  );
  writeFileSync(test.info().outputPath(name), Buffer.from(png, 'base64'));
}

// What the receipt of a sale says is what the sale recorded, to the centime: amounts with
// centimes, a weighed line, two price labels of one product, the cash and the change;
// names in their own direction on a French and on an Arabic receipt.
for (const lang of ['fr', 'ar'] as const) {
  test(`a receipt prints the amounts recorded, to the centime, with the cash and the change, ${lang}`, async ({
    page,
  }) => {
    const file = test.info().outputPath('printer.bin');
    await tillPrintingTo(page, file, lang);
    await call(page, 'SaveScaleLabels', [{ pattern: '22IIIIIPPPPPC', price_decimals: 2 }]);
    try {
      const item = String(Date.now() % 100000).padStart(5, '0');
      const other = String((Number(item) + 1) % 100000).padStart(5, '0');
      const dates = await makeProduct(page, { name: 'Dattes Deglet Nour', sell_price: 220.25 });
      const water = await makeProduct(page, { name: 'ماء معدني Elio 1.5 لتر', sell_price: 465.5 });
      const olives = await makeProduct(page, { name: 'Olives vertes', sell_price: 1200, is_weighable: true });
      const lamb = await makeProduct(page, {
        name: 'لحم غنم (ميزان)',
        sell_price: 1400,
        is_weighable: true,
        barcodes: [ean(`22${item}00000`)],
      });
      const parsley = await makeProduct(page, {
        name: 'Persil',
        sell_price: 290,
        is_weighable: true,
        barcodes: [ean(`22${other}00000`)],
      });
      await openTill(page, lang);

      const codes = [dates, water, olives].map((p) => p.barcodes![0]!);
      codes.push(ean(`22${item}52350`), ean(`22${item}99900`), ean(`22${other}00870`));
      for (const [i, code] of codes.entries()) {
        await scan(page, code);
        if (code === olives.barcodes![0]) {
          await page.getByLabel('Weight').fill('333');
          await page.getByLabel('Weight').press('Enter');
        }
        await expect(rows(page)).toHaveCount(i + 1);
      }
      await expect(page.locator('.cart-total')).toHaveText('2616.55 DA');
      await page.keyboard.press('F3');
      await page.keyboard.type('3000');
      await page.keyboard.press('Enter');
      await expect(rows(page)).toHaveCount(0);

      const [job] = await printed(file);
      const sale = await lastSaleOf(page, dates);
      expect(sale.total_price).toBe(2616.55);
      const receipt = {
        kind: 'sale' as const,
        lang,
        sale: {
          number: sale.id,
          items: sale.items!,
          total: sale.total_price,
          paid: { received: 3000, change: 383.45 },
        },
      };
      const t = (key: 'total' | 'cash_received' | 'change_to_give') => translate(lang, key);
      expect((await receiptText(page, receipt)).slice(1)).toEqual([
        'Dattes Deglet Nour: 220.25 DA',
        'ماء معدني Elio 1.5 لتر: 465.50 DA',
        'Olives vertes: 399.60 DA',
        'لحم غنم (ميزان): 523.50 DA',
        'لحم غنم (ميزان): 999 DA',
        'Persil: 8.70 DA',
        `${t('total')}: 2616.55 DA`,
        `${t('cash_received')}: 3000 DA`,
        `${t('change_to_give')}: 383.45 DA`,
      ]);
      expectSameImage(job!, await drawn(page, receipt, 576));
      await keepAsPng(page, job!, `receipt-amounts-${lang}.png`);
      expect((await salesOf(page, parsley.id)).map((s) => s.id)).toEqual([sale.id]);
      expect((await salesOf(page, lamb.id)).map((s) => s.id)).toEqual([sale.id]);
    } finally {
      await call(page, 'SaveScaleLabels', []);
    }
  });
}

import { expect, test, type Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { closeSync, constants, openSync, readFileSync, readSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Refusal } from '../src/lib/api';
import { translate } from '../src/lib/i18n';
import { messages } from '../src/lib/messages';
import { knownRefusalCodes, refusalMessage } from '../src/lib/refusals';
import type { PrinterSettings, Product } from '../src/lib/types';
import { openPage, uniqueCode, uniqueTag } from './store';
import { call } from './till';

// Every code the backend sends (kRefusalCodes in src/refusal.hpp) is made to cross the
// real bridge through the page's own door, and the page says each in every language.

// The backend's codes, each with the names of the values it carries.
function backendCodes(): Map<string, string[]> {
  const header = readFileSync(new URL('../../src/refusal.hpp', import.meta.url), 'utf8');
  const start = header.indexOf('kRefusalCodes = ');
  const body = header.slice(start, header.indexOf('});', start));
  return new Map(
    [...body.matchAll(/\{"(\w+)", "([\w ]*)"\}/g)].map(([, code, values]) => [
      code!,
      values!.split(' ').filter(Boolean),
    ]),
  );
}

// Codes that no call through this server can bring about; the C++ tests make each.
const elsewhere: Record<string, string> = {
  // JSON has no NaN, and a number beyond ±1e15 is a bad_call (tests/sales_test.cpp).
  sale_price_not_number: 'a price that is not a number',
  // Only a sale of more than ten minutes ago (tests/sales_test.cpp dates one back).
  sale_too_old_to_undo: 'a sale too old to undo',
  // A printer of the system's print service (tests/printing_test.cpp runs one); this
  // server's has none running (e2e/global-setup.ts).
  printer_stopped: 'a stopped print queue',
  printer_not_accepting: 'a print queue that takes no jobs',
  printer_not_found: 'a print service without the printer',
  printer_refused: 'a print service that refuses the job',
};

// The refusal of a call through the page's door, or null when it went through.
function refused(page: Page, name: string, ...args: unknown[]): Promise<Refusal | null> {
  return page.evaluate(
    async ([n, a]) => {
      const app = window.go.main.CodedApp as unknown as Record<string, (...x: unknown[]) => Promise<unknown>>;
      try {
        await app[n as string]!(...(a as unknown[]));
        return null;
      } catch (error) {
        return error as Refusal;
      }
    },
    [name, args] as const,
  );
}

// Bytes read from the reading end of a FIFO that does not wait: 0 while none have come.
function bytesRead(fd: number): number {
  try {
    return readSync(fd, Buffer.alloc(4096));
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'EAGAIN') return 0;
    throw error;
  }
}

// A receipt of blank rows, as the page sends it.
function blank(width: number, height: number) {
  return { width, height, data: Buffer.alloc((width / 8) * height).toString('base64') };
}

function printer(path: string): PrinterSettings {
  return {
    receipt_printer: path,
    receipt_width: 576,
    print_receipts: 'off',
    open_drawer: false,
    receipt_header: [],
    receipt_footer: [],
  };
}

test('every code the backend sends crosses the bridge, and the page says each in its languages', async ({
  page,
}) => {
  // Four prints wait out the printer's 15 s.
  test.setTimeout(120_000);
  const codes = backendCodes();
  expect(codes.size).toBeGreaterThan(0);
  await openPage(page);

  const tag = uniqueTag('rf');
  const unit = uniqueCode();
  const pack = uniqueCode();
  const product = await call<Product>(page, 'SaveProduct', {
    id: 0,
    name: `Water ${tag}`,
    cost_price: 50,
    sell_price: 80,
    barcodes: [unit],
    packs: [{ barcode: pack, quantity: 6 }],
  });
  const client = await call<{ id: number }>(page, 'SaveClient', `Client ${tag}`);
  const line = { product_id: product.id, name: product.name, quantity: 1, cost_price: 50, sell_price: 80 };
  const saleId = `refusals-${tag}`;
  await call(page, 'ProcessSale', [line], 0, saleId);
  const newProduct = (fields: object) => ({
    id: 0,
    name: `Other ${tag}`,
    barcodes: [uniqueCode()],
    ...fields,
  });
  const notes = test.info().outputPath('notes.txt');
  writeFileSync(notes, 'the shop’s notes');
  const firmware = test.info().outputPath('firmware.bin');
  writeFileSync(firmware, 'MZ\x90');
  const ownFolder = join(process.env.TALLYFORGE_E2E_HOME ?? '', 'config', 'tallyforge', 'receipts.bin');
  const layout = (pattern: string, price_decimals = 0) => ({ pattern, price_decimals });
  const lines = (fields: Partial<PrinterSettings>) => ({ ...printer(''), ...fields });

  const calls: [string, string, ...unknown[]][] = [
    ['bad_call', 'SaveClient'],
    ['sale_empty', 'ProcessSale', [], 0, `${saleId}-empty`],
    ['sale_recorded_other_lines', 'ProcessSale', [{ ...line, quantity: 2 }], 0, saleId],
    ['sale_recorded_other_client', 'ProcessSale', [line], client.id, saleId],
    ['sale_id_required', 'UndoSale', '', ''],
    ['sale_id_too_long', 'UndoSale', '7'.repeat(65), ''],
    ['sale_not_found', 'UndoSale', `never-${tag}`, ''],
    ['line_name_too_long', 'ProcessSale', [{ ...line, name: 'a'.repeat(201) }], 0, `${saleId}-long`],
    ['quantity_not_positive', 'ProcessReturn', product.id, 0, ''],
    ['reason_too_long', 'RecordDamage', product.id, 1, 'r'.repeat(501)],
    ['name_required', 'SaveClient', ''],
    ['name_too_long', 'SaveClient', 'n'.repeat(201)],
    ['amount_not_positive', 'AddPayment', client.id, 0],
    ['product_not_found', 'GetProductByBarcode', uniqueCode()],
    ['product_barcode_required', 'SaveProduct', newProduct({ barcodes: [] })],
    ['min_stock_negative', 'SaveProduct', newProduct({ min_stock: -1 })],
    ['pack_barcode_required', 'SaveProduct', newProduct({ packs: [{ barcode: '', quantity: 6 }] })],
    [
      'pack_quantity_out_of_range',
      'SaveProduct',
      newProduct({ packs: [{ barcode: uniqueCode(), quantity: 1 }] }),
    ],
    ['barcode_taken', 'SaveProduct', newProduct({ barcodes: [unit] })],
    // Sent without its packs, which a save then keeps.
    ['barcode_is_own_pack', 'SaveProduct', { ...product, barcodes: [pack], packs: undefined }],
    ['printer_not_printer', 'SavePrinterSettings', printer(notes)],
    ['printer_own_folder', 'SavePrinterSettings', printer(ownFolder)],
    ['printer_foreign_file', 'SavePrinterSettings', printer(firmware)],
    ['printer_windows_port', 'SavePrinterSettings', printer('COM3')],
    ['invalid_dates', 'GetStatistics', 'custom', '2026-02-30', '2026-03-01'],
    ['invalid_day', 'GetDayClose', '2001-02-30'],
    ['printer_name_control_character', 'SavePrinterSettings', printer('EPSON\tTM')],
    ['printer_name_too_long', 'SavePrinterSettings', printer('p'.repeat(256))],
    ['receipt_width_out_of_range', 'SavePrinterSettings', lines({ receipt_width: 500 })],
    ['receipt_header_too_many_lines', 'SavePrinterSettings', lines({ receipt_header: Array(9).fill('x') })],
    ['receipt_header_line_control_character', 'SavePrinterSettings', lines({ receipt_header: ['a\tb'] })],
    ['receipt_header_line_too_long', 'SavePrinterSettings', lines({ receipt_header: ['h'.repeat(65)] })],
    ['receipt_footer_too_many_lines', 'SavePrinterSettings', lines({ receipt_footer: Array(5).fill('x') })],
    ['receipt_footer_line_control_character', 'SavePrinterSettings', lines({ receipt_footer: ['a\tb'] })],
    ['receipt_footer_line_too_long', 'SavePrinterSettings', lines({ receipt_footer: ['f'.repeat(65)] })],
    ['scale_layouts_too_many', 'SaveScaleLabels', Array(9).fill(layout('21IIIIIWWWWWC'))],
    ['scale_layout_length', 'SaveScaleLabels', [layout('21IIIIIWWWWC')]],
    ['scale_layout_unknown_character', 'SaveScaleLabels', [layout('21IIIIIXWWWWC')]],
    ['scale_layout_last_not_check', 'SaveScaleLabels', [layout('21IIIIIWWWWWW')]],
    ['scale_layout_no_value', 'SaveScaleLabels', [layout('21IIIIIIIIIIC')]],
    ['scale_layout_value_split', 'SaveScaleLabels', [layout('21IIWWIIWWWWC')]],
    ['scale_layout_price_check_size', 'SaveScaleLabels', [layout('2IIIISPPPPPPC')]],
    ['scale_layout_decimals', 'SaveScaleLabels', [layout('22IIIIIPPPPPC', 4)]],
    // The shop's default, refused as a product's own minimum is.
    ['min_stock_negative', 'SaveDefaultMinStock', -1],
  ];
  const triggered: Refusal[] = [];
  for (const [code, name, ...args] of calls) {
    const refusal = await refused(page, name, ...args);
    expect(refusal?.code, `${name} for ${code}: ${refusal?.text}`).toBe(code);
    triggered.push(refusal!);
  }

  // The printer's failures at printing, each with the printer the settings name then: none,
  // a file for receipts, one in a folder that is not there, a printer of the system.
  const job = { cut: true, open_drawer: false };
  const receipts = test.info().outputPath('receipts.bin');
  const unpluggedStick = test.info().outputPath(join('unplugged-stick', 'receipts.bin'));
  const printing: [string, string, string, ...unknown[]][] = [
    ['printer_not_set', '', 'OpenDrawer'],
    ['receipt_width_mismatch', receipts, 'PrintImage', blank(384, 10), job],
    ['receipt_height_out_of_range', receipts, 'PrintImage', blank(576, 0), job],
    ['printer_cannot_open', unpluggedStick, 'OpenDrawer'],
    ['printer_service_down', 'Tallyforge_No_Such_Queue', 'OpenDrawer'],
  ];
  try {
    for (const [code, path, name, ...args] of printing) {
      await call(page, 'SavePrinterSettings', printer(path));
      const refusal = await refused(page, name, ...args);
      expect(refusal?.code, `${name} to ${path} for ${code}: ${refusal?.text}`).toBe(code);
      triggered.push(refusal!);
    }
  } finally {
    await call(page, 'SavePrinterSettings', printer(''));
  }

  // A printer that takes nothing: a FIFO whose reader never reads, a receipt beyond what
  // the pipe holds. Four prints fill the printer's lane and each gives up at its time
  // limit; a fifth, sent meanwhile, is refused at once.
  const fifo = test.info().outputPath('printer-pipe');
  execFileSync('mkfifo', [fifo]);
  const reader = openSync(fifo, constants.O_RDONLY | constants.O_NONBLOCK);
  try {
    await call(page, 'SavePrinterSettings', printer(fifo));
    const prints = await page.evaluate(async () => {
      const image = { width: 576, height: 2000, data: btoa('\0'.repeat(72 * 2000)) };
      const sent = Array.from({ length: 5 }, () =>
        window.go.main.CodedApp.PrintImage(image, { cut: true, open_drawer: false }),
      );
      return (await Promise.allSettled(sent)).map((p) =>
        p.status === 'rejected' ? (p.reason as Refusal) : null,
      );
    });
    expect(prints.map((p) => p?.code).sort()).toEqual([
      'printer_busy',
      'printer_timeout',
      'printer_timeout',
      'printer_timeout',
      'printer_timeout',
    ]);
    triggered.push(...(prints as Refusal[]));
  } finally {
    closeSync(reader);
    await call(page, 'SavePrinterSettings', printer(''));
  }

  // A printer unplugged mid-receipt: its FIFO's reader goes once the first bytes have come.
  const unplugged = test.info().outputPath('unplugged-printer');
  execFileSync('mkfifo', [unplugged]);
  const end = openSync(unplugged, constants.O_RDONLY | constants.O_NONBLOCK);
  let endOpen = true;
  try {
    await call(page, 'SavePrinterSettings', printer(unplugged));
    const sent = refused(page, 'PrintImage', blank(576, 4000), job);
    await expect.poll(() => bytesRead(end)).toBeGreaterThan(0);
    closeSync(end);
    endOpen = false;
    const refusal = await sent;
    expect(refusal?.code, refusal?.text).toBe('printer_write_failed');
    triggered.push(refusal!);
  } finally {
    if (endOpen) closeSync(end);
    await call(page, 'SavePrinterSettings', printer(''));
  }

  for (const refusal of triggered) {
    expect(Object.keys(refusal.params).sort(), refusal.code).toEqual([...codes.get(refusal.code)!].sort());
    expect(knownRefusalCodes, refusal.code).toContain(refusal.code);
    for (const lang of Object.keys(messages)) {
      const shown = refusalMessage(refusal, (key, params) => translate(lang, key, params));
      expect(shown, `${refusal.code} in ${lang}`).not.toBe(refusal.text);
      for (const value of Object.values(refusal.params).filter(Boolean)) {
        expect(shown, `${refusal.code} in ${lang}`).toContain(value);
      }
    }
  }
  const made = new Set(triggered.map((r) => r.code));
  expect(Object.keys(elsewhere).filter((code) => made.has(code) || !codes.has(code))).toEqual([]);
  expect([...made, ...Object.keys(elsewhere)].sort()).toEqual([...codes.keys()].sort());
});

test('a refusal reads in the page’s language where it happens', async ({ page }) => {
  await openPage(page, 'fr');
  await page.keyboard.press('Control+3');
  await page.getByRole('button', { name: 'Ajouter Client' }).click();
  const dialog = page.locator('.modal-content');
  await dialog.locator('input').fill('n'.repeat(201));
  const alert = page.waitForEvent('dialog', {
    predicate: (d) => {
      void d.accept();
      return true;
    },
    timeout: 10_000,
  });
  await dialog.locator('.btn-modal-confirm').click();
  expect((await alert).message()).toBe('Le client n’a pas pu être ajouté : Le nom dépasse 200 caractères.');
  await expect(dialog).toBeVisible();
});

// The tables the page exports (the inventory, the sales of a period with their lines,
// the clients, the products to reorder) and how a table is written as CSV. Headers are in the page's language;
// the inventory's are ones the import recognises, so an export reads back as it was.

import type { Translate } from './i18n';
import type { LowStockLine } from './lowStock';
import { cardDate, rowKind } from './statistics';
import { toCentimes } from './format';
import type { Client, Product, Sale } from './types';

export type Cell = string | number;

export interface Table {
  name: string;
  header: string[];
  rows: Cell[][];
}

export type ExportKind = 'inventory' | 'sales' | 'clients' | 'low_stock';
export type Separator = ',' | ';';

const yesNo = (t: Translate, value: boolean) => t(value ? 'export_yes' : 'export_no');

// One row a product: its first barcode in the column the import reads, any others
// beside it; its packs' codes and quantities in two columns, several joined by " | " as
// the import reads them; the stock left empty for a product whose stock is not followed.
export function inventoryTable(products: readonly Product[], t: Translate): Table {
  return {
    name: t('inventory'),
    header: [
      t('import_field_barcode'),
      t('import_field_name'),
      t('cost_price'),
      t('sell_price'),
      t('import_field_stock'),
      t('import_field_weighable'),
      t('export_other_barcodes'),
      t('pack_barcode'),
      t('pack_quantity'),
      t('quick_sell'),
    ],
    rows: products.map((p) => {
      const codes = p.barcodes ?? [];
      const packs = p.packs ?? [];
      return [
        codes[0] ?? '',
        p.name,
        p.cost_price,
        p.sell_price,
        p.track_stock ? p.stock_qty : '',
        yesNo(t, p.is_weighable),
        codes.slice(1).join(' '),
        packs.map((pack) => pack.barcode).join(' | '),
        packs.map((pack) => pack.quantity).join(' | '),
        yesNo(t, p.in_quick_sell),
      ];
    }),
  };
}

// The products to reorder, as the low-stock list shows them: a list to take to the
// supplier, the barcode first so that it can be typed into an order.
export function lowStockTable(lines: readonly LowStockLine[], t: Translate): Table {
  return {
    name: t('low_stock'),
    header: [
      t('import_field_barcode'),
      t('import_field_name'),
      t('import_field_stock'),
      t('min_stock'),
      t('to_order'),
    ],
    rows: lines.map(({ product, minimum, toOrder }) => [
      product.barcodes?.[0] ?? '',
      product.name,
      product.stock_qty,
      minimum,
      toOrder,
    ]),
  };
}

// One row a line of a sale, a return or a damage, with its worth and profit as the
// backend's account gives them: returns and damages take money away and read with a
// minus, and a damage is valued at cost, all of it lost. So the rows add up to the
// period's revenue (damages aside) and profit as the statistics show them.
export function salesTable(sales: readonly Sale[], t: Translate): Table {
  const kindText = { sale: t('sale'), return: t('return_transaction'), damage: t('damage_transaction') };
  const rows: Cell[][] = [];
  for (const sale of sales) {
    const kind = rowKind(sale);
    for (const item of sale.items ?? []) {
      rows.push([
        cardDate(sale.date),
        sale.id,
        kindText[kind],
        sale.client_name ?? '',
        sale.reason ?? '',
        item.name,
        item.quantity,
        item.cost_price,
        item.sell_price,
        toCentimes(item.amount ?? 0),
        toCentimes(item.profit ?? 0),
      ]);
    }
  }
  return {
    name: t('sales'),
    header: [
      t('export_date'),
      t('export_sale_number'),
      t('export_kind'),
      t('client_name'),
      t('reason'),
      t('product_name'),
      t('quantity'),
      t('cost_price'),
      t('sell_price'),
      t('total'),
      t('profit'),
    ],
    rows,
  };
}

export function clientsTable(clients: readonly Client[], t: Translate): Table {
  return {
    name: t('clients'),
    header: [t('client_name'), t('balance')],
    rows: clients.map((c) => [c.name, toCentimes(c.balance)]),
  };
}

// A number as a spreadsheet of that separator reads it: a decimal comma with ";" (French
// Excel), a point with ",".
function numberText(value: number, separator: Separator): string {
  const text = String(value);
  return separator === ';' ? text.replace('.', ',') : text;
}

// A cell is quoted when it holds the separator, a quote, a line break or spaces at an
// end; quotes inside are doubled.
// A text that a spreadsheet would run as a formula (=, +, -, @, or a tab or carriage
// return before one) is written after an apostrophe, the usual mark of text; the import
// takes it off again. Numbers are written as they are.
const FORMULA_START = /^[=+\-@\t\r]/;

export function csvCell(cell: Cell, separator: Separator): string {
  const text =
    typeof cell === 'number' ? numberText(cell, separator) : FORMULA_START.test(cell) ? `'${cell}` : cell;
  const quoted = text.includes(separator) || /["\r\n]/.test(text) || text !== text.trim();
  return quoted ? `"${text.replaceAll('"', '""')}"` : text;
}

// With a byte-order mark so that Excel reads it as UTF-8 (Arabic included), and Windows
// line ends.
export function toCsv(table: Table, separator: Separator): string {
  const lines = [table.header, ...table.rows].map((row) =>
    row.map((c) => csvCell(c, separator)).join(separator),
  );
  return `\ufeff${lines.join('\r\n')}\r\n`;
}

// The table's name in the page's language and the shop's own calendar day:
// inventaire-2026-12-15.csv, المخزون-2026-12-15.xlsx. Lower case, spaces become dashes
// and the characters Windows refuses in a file name go.
export function exportFileName(name: string, now: number, extension: 'csv' | 'xlsx'): string {
  const date = new Date(now);
  const day = [date.getFullYear(), date.getMonth() + 1, date.getDate()]
    .map((part) => String(part).padStart(2, '0'))
    .join('-');
  const base = name
    .replace(/[\\/:*?"<>|]/g, '')
    .trim()
    .toLocaleLowerCase()
    .replace(/\s+/g, '-');
  return `${base || 'export'}-${day}.${extension}`;
}

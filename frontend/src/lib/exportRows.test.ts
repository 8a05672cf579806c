import { describe, expect, it } from 'vitest';
import { clientsTable, csvCell, exportFileName, inventoryTable, salesTable, toCsv } from './exportRows';
import { translate } from './i18n';
import { matchHeaders } from './importMapping';
import type { Product, Sale } from './types';

const t = (lang: string) => (key: string, params?: Record<string, string | number>) =>
  translate(lang, key, params);

describe('CSV cells', () => {
  it.each([
    ['plain', ',', 'plain'],
    ['Sucre, 1 kg', ',', '"Sucre, 1 kg"'],
    ['Sucre, 1 kg', ';', 'Sucre, 1 kg'],
    ['a;b', ';', '"a;b"'],
    ['Le "bon" thé', ',', '"Le ""bon"" thé"'],
    ['two\nlines', ';', '"two\nlines"'],
    [' padded', ',', '" padded"'],
    ['سكر أبيض', ';', 'سكر أبيض'],
    [12.5, ',', '12.5'],
    [12.5, ';', '12,5'],
    [-3, ';', '-3'],
    ['=1+1', ',', "'=1+1"],
    ['=HYPERLINK("http://x";"y")', ';', '"\'=HYPERLINK(""http://x"";""y"")"'],
    ['+213 555', ',', "'+213 555"],
    ['-5 promo', ',', "'-5 promo"],
    ['@SUM(A1)', ',', "'@SUM(A1)"],
    ['\t=1', ',', "'\t=1"],
    ['\r=1', ',', '"\'\r=1"'],
    ['a=1', ',', 'a=1'],
  ] as const)('%j with %s', (cell, separator, expected) => expect(csvCell(cell, separator)).toBe(expected));

  it('starts with a byte-order mark and ends lines with CR LF', () => {
    expect(toCsv({ name: 'x', header: ['a', 'b'], rows: [[1, 'c']] }, ',')).toBe('\ufeffa,b\r\n1,c\r\n');
  });
});

const product: Product = {
  id: 1,
  name: 'Thé, vert',
  cost_price: 100,
  sell_price: 150.5,
  barcodes: ['6111234567892', '20000000000011'],
  packs: [
    { barcode: '6111234567809', quantity: 6 },
    { barcode: '6111234567816', quantity: 24 },
  ],
  track_stock: true,
  stock_qty: 12,
  in_quick_sell: true,
  is_weighable: false,
  sort_order: 0,
};

describe('tables', () => {
  it.each(['en', 'fr', 'ar'])('the inventory in %s reads back through the import headers', (lang) => {
    const table = inventoryTable(
      [product, { ...product, barcodes: [], packs: null, track_stock: false }],
      t(lang),
    );
    const mapping = matchHeaders(table.header);
    expect(mapping).toEqual({
      barcode: 0,
      name: 1,
      cost_price: 2,
      sell_price: 3,
      stock_qty: 4,
      is_weighable: 5,
      pack_barcode: 7,
      pack_quantity: 8,
    });
    expect(table.rows[0].slice(0, 4)).toEqual(['6111234567892', 'Thé, vert', 100, 150.5]);
    expect(table.rows[0][4]).toBe(12);
    expect(table.rows[0][6]).toBe('20000000000011');
    expect(table.rows[0].slice(7, 9)).toEqual(['6111234567809 | 6111234567816', '6 | 24']);
    expect(table.rows[1][0]).toBe('');
    expect(table.rows[1][4]).toBe('');
    expect(table.rows[1].slice(7, 9)).toEqual(['', '']);
  });

  it('a line a row, worth what the backend says, returns and damages taking money away', () => {
    const line = { product_id: 1, name: 'Thé', quantity: 2, cost_price: 10, sell_price: 15 };
    const base = { id: 7, date: '2026-12-15 09:05:00', total_price: 30, total_profit: 10, reason: '' };
    // A custom line is worth its price and adds no profit, as the backend values it.
    const custom = {
      product_id: -1,
      name: 'Divers',
      quantity: 1,
      cost_price: 0,
      sell_price: 5,
      amount: 5,
      profit: 0,
    };
    const sales: Sale[] = [
      {
        ...base,
        items: [{ ...line, amount: 30, profit: 10 }, custom],
        is_damage: false,
        is_return: false,
        client_id: 3,
        client_name: 'Karim',
      },
      {
        ...base,
        id: 8,
        items: [{ ...line, amount: -30, profit: -10 }],
        is_damage: false,
        is_return: true,
        client_id: 0,
        client_name: '',
      },
      {
        ...base,
        id: 9,
        items: [{ ...line, amount: -20, profit: -20 }],
        is_damage: true,
        is_return: false,
        client_id: 0,
        client_name: '',
        reason: 'cassé',
      },
    ];
    const rows = salesTable(sales, t('en')).rows;
    expect(rows).toEqual([
      ['15/12/2026 09:05', 7, 'Sale', 'Karim', '', 'Thé', 2, 10, 15, 30, 10],
      ['15/12/2026 09:05', 7, 'Sale', 'Karim', '', 'Divers', 1, 0, 5, 5, 0],
      ['15/12/2026 09:05', 8, 'Returned Items', '', '', 'Thé', 2, 10, 15, -30, -10],
      ['15/12/2026 09:05', 9, 'Damaged Items', '', 'cassé', 'Thé', 2, 10, 15, -20, -20],
    ]);
  });

  it('clients with their balances to the centime', () => {
    expect(clientsTable([{ id: 1, name: 'Amina', balance: 10.1 + 0.2 }], t('fr'))).toEqual({
      name: 'Clients',
      header: ['Nom du Client', 'Solde'],
      rows: [['Amina', 10.3]],
    });
  });
});

it.each([
  ['sales', 'sales-2026-01-05.xlsx'],
  ['Stock bas', 'stock-bas-2026-01-05.xlsx'],
  ['المخزون', 'المخزون-2026-01-05.xlsx'],
  ['A/b: "C"?', 'ab-c-2026-01-05.xlsx'],
  [' ', 'export-2026-01-05.xlsx'],
])('names the file %j by the table and the local day', (name, file) => {
  expect(exportFileName(name, new Date(2026, 0, 5, 23, 59).getTime(), 'xlsx')).toBe(file);
});

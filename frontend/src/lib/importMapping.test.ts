import { describe, expect, it } from 'vitest';
import {
  buildRows,
  isNumberCell,
  countRows,
  fileRowOf,
  matchHeaders,
  normaliseHeader,
  type Mapping,
} from './importMapping';

describe('header matching', () => {
  it.each([
    [
      ['Barcode', 'Name', 'Cost', 'Price', 'Stock', 'Weighable'],
      [0, 1, 2, 3, 4, 5],
    ],
    [
      ['Code-Barres', 'Désignation', "Prix d'achat", 'Prix de vente', 'Qté', 'Au poids'],
      [0, 1, 2, 3, 4, 5],
    ],
    [
      ['الباركود', 'الاسم', 'سعر الشراء', 'سعر البيع', 'الكمية', 'بالوزن'],
      [0, 1, 2, 3, 4, 5],
    ],
    // Order, case, accents and what follows the words do not matter.
    [
      ['PRIX DE VENTE (DA)', 'NOM', "PRIX D'ACHAT (DA)", 'code'],
      [3, 1, 2, 0, null, null],
    ],
    [
      ['Produit', 'Prix', 'Quantité'],
      [null, 0, null, 1, 2, null],
    ],
    // A column serves one field; unknown headers none.
    [
      ['Nom', 'Nom', 'Remarque'],
      [null, 0, null, null, null, null],
    ],
  ])('%j', (headers, columns) => {
    const fields = ['barcode', 'name', 'cost_price', 'sell_price', 'stock_qty', 'is_weighable'] as const;
    const mapping = matchHeaders(headers);
    expect(fields.map((f) => mapping[f])).toEqual(columns);
  });

  // The pack columns beside the barcode and the stock, which they must not take.
  it.each([
    [
      ['Barcode', 'Stock', 'Pack barcode', 'Pack quantity'],
      [0, 1, 2, 3],
    ],
    [
      ['EAN', 'Qté', 'EAN colis', 'PCB'],
      [0, 1, 2, 3],
    ],
    [
      ['Code colis', 'Code', 'Colisage', 'Quantité'],
      [1, 3, 0, 2],
    ],
    [
      ['Code-barres du colis', 'Unités par colis'],
      [null, null, 0, 1],
    ],
    [
      ['باركود العلبة', 'الباركود', 'عدد الوحدات في العلبة', 'المخزون'],
      [1, 3, 0, 2],
    ],
    [
      ['Pack barcode (EAN-13)', 'Barcode', 'Units per pack'],
      [1, null, 0, 2],
    ],
  ])('packs: %j', (headers, columns) => {
    const fields = ['barcode', 'stock_qty', 'pack_barcode', 'pack_quantity'] as const;
    const mapping = matchHeaders(headers);
    expect(fields.map((f) => mapping[f])).toEqual(columns);
  });

  it.each([
    ["Prix d'Achat", 'prix d achat'],
    ['  Qté  ', 'qte'],
    ['Code_Barres', 'code barres'],
    ['الكمية', 'الكمية'],
  ])('normalises %j', (text, expected) => expect(normaliseHeader(text)).toBe(expected));
});

describe('rows built from the mapping', () => {
  const mapping: Mapping = {
    barcode: 2,
    name: 0,
    cost_price: null,
    sell_price: 1,
    stock_qty: null,
    is_weighable: null,
    pack_barcode: null,
    pack_quantity: null,
  };

  it('keeps every cell as its text, leaves blank rows out and keeps file row numbers', () => {
    const records = [
      ['Nom', 'Prix', 'Code'],
      ['Sucre, 1 kg', '1 234,56', '012345678905'],
      [''],
      ['  ', '', ''],
      ['Thé', '0.50', '96385074'],
      ['Note', '', '', 'ignored'],
    ];
    const built = buildRows(records, mapping);
    expect(built.rows).toEqual([
      { name: 'Sucre, 1 kg', sell_price: '1 234,56', barcode: '012345678905' },
      { name: 'Thé', sell_price: '0.50', barcode: '96385074' },
      { name: 'Note', sell_price: '', barcode: '' },
    ]);
    expect(built.fileRows).toEqual([2, 5, 6]);
    expect(countRows(records, mapping)).toBe(3);
    expect([1, 2, 3].map((row) => fileRowOf(row, built.fileRows))).toEqual([2, 5, 6]);
  });

  // Only a code cell's type is sent: a price stored as a number has nothing to get back.
  it('flags the code cells that a workbook stored as numbers', () => {
    const records = [
      ['Nom', 'Prix', 'Code', 'Colis'],
      ['Lait', '95', '36000291452', '12345678905'],
      ['Thé', '12', '036000291452', ''],
    ];
    const width = 4;
    const cells = new Uint8Array(records.length * width);
    for (const [row, column] of [
      [1, 1],
      [1, 2],
      [1, 3],
      [2, 1],
    ])
      cells[row * width + column] = 1;
    const built = buildRows(records, { ...mapping, pack_barcode: 3 }, { width, cells });
    expect(built.rows).toEqual([
      {
        name: 'Lait',
        sell_price: '95',
        barcode: '36000291452',
        pack_barcode: '12345678905',
        barcode_was_number: true,
        pack_barcode_was_number: true,
      },
      { name: 'Thé', sell_price: '12', barcode: '036000291452', pack_barcode: '' },
    ]);
    expect(buildRows(records, mapping).rows[0]).not.toHaveProperty('barcode_was_number');
    expect(isNumberCell({ width, cells }, 1, 7)).toBe(false);
  });
});

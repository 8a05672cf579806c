// How the columns of a product file become the fields of ImportProducts: each field
// found by its header in Arabic, French or English, then the rows built from the
// columns chosen. Cells stay the text the file holds; the backend reads them.

import type { MessageKey } from './messages';
import type { ImportField, ImportRow } from './types';

export const importFields: ImportField[] = [
  'barcode',
  'name',
  'cost_price',
  'sell_price',
  'stock_qty',
  'is_weighable',
  'pack_barcode',
  'pack_quantity',
];

export const fieldLabels: Record<ImportField, MessageKey> = {
  barcode: 'import_field_barcode',
  name: 'import_field_name',
  cost_price: 'cost_price',
  sell_price: 'sell_price',
  stock_qty: 'import_field_stock',
  is_weighable: 'import_field_weighable',
  pack_barcode: 'pack_barcode',
  pack_quantity: 'pack_quantity',
};

// The headers each field answers to, as normaliseHeader writes them.
const headerWords: Record<ImportField, string[]> = {
  barcode: [
    'barcode',
    'barcodes',
    'code barres',
    'code barre',
    'codes barres',
    'code',
    'ean',
    'الباركود',
    'باركود',
  ],
  name: [
    'name',
    'product name',
    'product',
    'nom',
    'nom du produit',
    'designation',
    'produit',
    'الاسم',
    'اسم المنتج',
    'المنتج',
  ],
  cost_price: [
    'cost',
    'cost price',
    'purchase price',
    'prix d achat',
    'prix achat',
    'سعر الشراء',
    'سعر التكلفة',
  ],
  sell_price: [
    'price',
    'sell price',
    'selling price',
    'prix de vente',
    'prix vente',
    'prix',
    'سعر البيع',
    'السعر',
  ],
  stock_qty: [
    'stock',
    'quantity',
    'stock quantity',
    'qty',
    'quantite',
    'quantite en stock',
    'qte',
    'الكمية',
    'المخزون',
  ],
  is_weighable: ['weighable', 'sold by weight', 'au poids', 'vendu au poids', 'بالوزن'],
  pack_barcode: [
    'pack barcode',
    'pack barcodes',
    'pack code',
    'case barcode',
    'code colis',
    'codes colis',
    'code barres colis',
    'code barres du colis',
    'ean colis',
    'باركود العبوة',
    'باركود العلبة',
    'باركود الكرتونة',
  ],
  pack_quantity: [
    'pack quantity',
    'pack size',
    'units per pack',
    'units in the pack',
    'colisage',
    'pcb',
    'unites par colis',
    'unites dans le colis',
    'quantite par colis',
    'عدد الوحدات في العبوة',
    'عدد الوحدات في العلبة',
  ],
};

// Lower case, no accents, no punctuation, single spaces: "Prix d'Achat" is
// "prix d achat", "Qté" is "qte", "Code-Barres" is "code barres".
export function normaliseHeader(text: string): string {
  return text
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, ' ')
    .trim();
}

// A column index for each field, or null for none.
export type Mapping = Record<ImportField, number | null>;

// Whole headers first; then a header that begins with a field's words ("Prix de vente
// (DA)"), the longest words first so that "prix d achat" is not taken for "prix". A
// column serves one field, and a field its first column.
export function matchHeaders(headers: readonly string[]): Mapping {
  const mapping = Object.fromEntries(importFields.map((f) => [f, null])) as Mapping;
  const normalised = headers.map(normaliseHeader);
  const used = new Set<number>();
  const take = (field: ImportField, column: number) => {
    mapping[field] = column;
    used.add(column);
  };
  for (const field of importFields) {
    const column = normalised.findIndex((h, i) => !used.has(i) && headerWords[field].includes(h));
    if (column >= 0) take(field, column);
  }
  const prefixes = importFields
    .flatMap((field) => headerWords[field].map((word) => ({ field, word })))
    .sort((a, b) => b.word.length - a.word.length);
  for (const { field, word } of prefixes) {
    if (mapping[field] !== null) continue;
    const column = normalised.findIndex((h, i) => !used.has(i) && h.startsWith(`${word} `));
    if (column >= 0) take(field, column);
  }
  return mapping;
}

export interface BuiltRows {
  rows: ImportRow[];
  // For each row sent, its row number in the file (the header is row 1).
  fileRows: number[];
}

// A record with nothing in the chosen columns: left out of the rows sent.
function isBlank(record: readonly string[], mapping: Mapping): boolean {
  return importFields.every((field) => {
    const column = mapping[field];
    return column === null || (record[column] ?? '').trim() === '';
  });
}

// The cells a workbook stored as numbers, one byte a cell, row by row `width` cells
// long. A code typed into a number cell has lost its leading zeros, which the backend
// puts back when they make a code.
export interface NumberCells {
  width: number;
  cells: Uint8Array;
}

export function isNumberCell(numbers: NumberCells | undefined, row: number, column: number): boolean {
  return numbers !== undefined && column < numbers.width && numbers.cells[row * numbers.width + column] === 1;
}

// The code fields, and the flag each sends when its cell was a workbook's number.
const numberFlags = [
  ['barcode', 'barcode_was_number'],
  ['pack_barcode', 'pack_barcode_was_number'],
] as const;

// The data rows (every record after the header) as ImportProducts takes them. A blank
// row is left out, and each row keeps its number in the file.
export function buildRows(
  records: readonly (readonly string[])[],
  mapping: Mapping,
  numbers?: NumberCells,
): BuiltRows {
  const rows: ImportRow[] = [];
  const fileRows: number[] = [];
  for (let i = 1; i < records.length; i++) {
    if (isBlank(records[i], mapping)) continue;
    const row: ImportRow = {};
    for (const field of importFields) {
      const column = mapping[field];
      if (column !== null) row[field] = records[i][column] ?? '';
    }
    for (const [field, flag] of numberFlags) {
      const column = mapping[field];
      if (column !== null && isNumberCell(numbers, i, column)) row[flag] = true;
    }
    rows.push(row);
    fileRows.push(i + 1);
  }
  return { rows, fileRows };
}

// How many rows buildRows makes, without making them: the preview shows the count as soon
// as a big file is read, and the rows are made only when they are sent.
export function countRows(records: readonly (readonly string[])[], mapping: Mapping): number {
  let count = 0;
  for (let i = 1; i < records.length; i++) if (!isBlank(records[i], mapping)) count++;
  return count;
}

// A refused row's number in the file, from its number (from 1) among the rows sent.
export function fileRowOf(sent: number, fileRows: readonly number[]): number {
  return fileRows[sent - 1] ?? sent;
}

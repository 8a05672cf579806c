import { zipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import {
  checkUnpackedSize,
  decodeText,
  fileKind,
  guessEncoding,
  rowsRefusal,
  sizeRefusal,
  zipEntries,
} from './importFile';

// "سكر" and "Café" in Windows-1256; "Crème brûlée" in Windows-1252.
const arabic1256 = new Uint8Array([
  0x4e, 0x61, 0x6d, 0x65, 0x0a, 0xd3, 0xdf, 0xd1, 0x0a, 0x43, 0x61, 0x66, 0xe9,
]);
const french1252 = new Uint8Array([0x43, 0x72, 0xe8, 0x6d, 0x65, 0x20, 0x62, 0x72, 0xfb, 0x6c, 0xe9, 0x65]);

describe('encoding', () => {
  it.each([
    ['UTF-8', new TextEncoder().encode('Nom;Prix\nسكر;12,5\nCafé;3'), 'utf-8'],
    ['UTF-8 with a BOM', new TextEncoder().encode('\ufeffNom\nThé'), 'utf-8'],
    ['Arabic in Windows-1256', arabic1256, 'windows-1256'],
    ['French in Windows-1252', french1252, 'windows-1252'],
  ] as const)('%s', (_, bytes, encoding) => expect(guessEncoding(bytes)).toBe(encoding));

  it('decodes each guess into the text written', () => {
    expect(decodeText(arabic1256, 'windows-1256')).toBe('Name\nسكر\nCafé');
    expect(decodeText(french1252, 'windows-1252')).toBe('Crème brûlée');
    expect(decodeText(new TextEncoder().encode('\ufeffNom'), 'utf-8')).toBe('Nom');
  });
});

describe('limits', () => {
  const zip = zipSync({ 'a.xml': new Uint8Array(10) });
  it.each([
    ['products.csv', new Uint8Array([0x61]), 'csv'],
    ['PRODUCTS.XLSX', zip, 'xlsx'],
    ['old.xls', zip, 'import_refused_kind'],
    ['renamed.xlsx', new Uint8Array([0xd0, 0xcf, 0x11, 0xe0]), 'import_refused_kind'],
    ['picture.png', new Uint8Array([0x89]), 'import_refused_kind'],
  ])('%s', (name, head, expected) => {
    const kind = fileKind(name, head);
    expect(typeof kind === 'string' ? kind : kind.key).toBe(expected);
  });

  it.each([
    [50 * 1024 * 1024, false],
    [50 * 1024 * 1024 + 1, true],
  ])('a file of %i bytes refused: %s', (bytes, refused) => expect(sizeRefusal(bytes) !== null).toBe(refused));

  it.each([
    [100_000, false],
    [100_001, true],
  ])('%i rows refused: %s', (rows, refused) => expect(rowsRefusal(rows) !== null).toBe(refused));
});

describe('a workbook unpacked', () => {
  const parts = {
    'xl/worksheets/sheet1.xml': new Uint8Array(300_000),
    'xl/media/big.png': new Uint8Array(900_000),
  };
  const zip = zipSync(parts);

  it('reads the declared sizes from the central directory', () => {
    expect(zipEntries(zip)?.map((e) => [e.name, e.size])).toEqual([
      ['xl/worksheets/sheet1.xml', 300_000],
      ['xl/media/big.png', 900_000],
    ]);
  });

  it('passes under the limit, counting only the parts that are read', () => {
    expect(checkUnpackedSize(zip, 400_000)).toBeNull();
    expect(checkUnpackedSize(zip, 200_000)?.key).toBe('import_refused_unpacked');
  });

  it('stops inflating a part that unpacks past the size it declares', () => {
    const lying = zipSync({ 'xl/worksheets/sheet1.xml': new Uint8Array(2_000_000) });
    // The declared size of the part, in the central directory, made small.
    const entries = zipEntries(lying)!;
    const view = new DataView(lying.buffer);
    const end = lying.length - 22;
    const central = view.getUint32(end + 16, true);
    view.setUint32(central + 24, 1000, true);
    expect(entries[0].size).toBe(2_000_000);
    expect(checkUnpackedSize(lying, 10_000)?.key).toBe('import_refused_unpacked');
  });

  it('refuses what is no zip', () => {
    expect(checkUnpackedSize(new Uint8Array(100))?.key).toBe('import_refused_unreadable');
  });
});

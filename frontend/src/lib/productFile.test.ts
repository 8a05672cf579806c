import { describe, expect, it } from 'vitest';
import writeXlsxFile from 'write-excel-file/node';
import { MOST_FILE_BYTES, MOST_ROWS } from './importFile';
import { readProductFile, type FileReading } from './productFile';

// "Nom;Prix" then "سكر;12,5" in Windows-1256.
const arabic1256 = new Uint8Array([
  0x4e, 0x6f, 0x6d, 0x3b, 0x50, 0x72, 0x69, 0x78, 0x0a, 0xd3, 0xdf, 0xd1, 0x3b, 0x31, 0x32, 0x2c, 0x35,
]);

const refusal = (reading: FileReading) => ('refusal' in reading ? reading.refusal.key : null);

describe('a product file read whole', () => {
  it('guesses a CSV’s encoding, or reads it in the one asked for, the bar ending full', async () => {
    const file = new File([arabic1256], 'produits.csv');
    const seen: number[] = [];
    expect(await readProductFile(file, null, (done) => seen.push(done))).toEqual({
      kind: 'csv',
      encoding: 'windows-1256',
      sheets: [
        {
          name: 'produits.csv',
          records: [
            ['Nom', 'Prix'],
            ['سكر', '12,5'],
          ],
        },
      ],
    });
    expect(seen.at(-1)).toBe(1);
    const western = await readProductFile(file, 'windows-1252');
    expect(western).toMatchObject({ encoding: 'windows-1252' });
    expect('sheets' in western && western.sheets[0].records[1][0]).toBe('ÓßÑ');
  });

  it('reads a workbook, every sheet', async () => {
    const bytes = await writeXlsxFile([
      {
        sheet: 'Produits',
        data: [
          ['Barcode', 'Price'],
          ['6111234567892', 0.1],
        ],
      },
      { sheet: 'Notes', data: [['Other']] },
    ]).toBuffer();
    const seen: number[] = [];
    const reading = await readProductFile(new File([new Uint8Array(bytes)], 'Stock.XLSX'), null, (done) =>
      seen.push(done),
    );
    // The sheets also say which cells were numbers (importRead.test.ts).
    expect(reading).toMatchObject({
      kind: 'xlsx',
      encoding: 'utf-8',
      sheets: [
        {
          name: 'Produits',
          records: [
            ['Barcode', 'Price'],
            ['6111234567892', '0.1'],
          ],
        },
        { name: 'Notes', records: [['Other']] },
      ],
    });
    expect(seen.at(-1)).toBe(1);
  });

  it.each([
    [
      'an old workbook renamed',
      () => new File([new Uint8Array([0xd0, 0xcf, 0x11, 0xe0])], 'a.xlsx'),
      'import_refused_kind',
    ],
    ['a picture', () => new File(['GIF89a'], 'a.gif'), 'import_refused_kind'],
    ['too big', () => new File([new Uint8Array(MOST_FILE_BYTES + 1)], 'a.csv'), 'import_refused_size'],
    [
      'a zip that is no workbook',
      () => new File([new Uint8Array([0x50, 0x4b, 0x03, 0x04, 1, 2, 3])], 'a.xlsx'),
      'import_refused_unreadable',
    ],
    [
      'too many rows',
      () => new File(['Nom\n' + 'x\n'.repeat(MOST_ROWS + 1)], 'a.csv'),
      'import_refused_rows',
    ],
  ])('refuses %s', async (_, file, key) => expect(refusal(await readProductFile(file(), null))).toBe(key));

  it('takes the most rows there can be', async () => {
    const reading = await readProductFile(new File(['Nom\n' + 'x\n'.repeat(MOST_ROWS)], 'a.csv'), null);
    expect(refusal(reading)).toBeNull();
  });
});

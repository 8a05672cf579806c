import { describe, expect, it } from 'vitest';
import { isNumberCell } from './importMapping';
import { cellText, guessSeparator, readCsv, readXlsx } from './importRead';
import { sampleCsv, sampleWorkbook, warmUp, workbookOf } from './readerWarmUp';

describe('CSV records', () => {
  it.each([
    [
      'commas, quotes and a blank line',
      'Name,Price,Code\r\n"Sucre, 1 kg","1 234,56",012345678905\r\n\r\n"Le ""bon"" thé",12,96385074\r\n',
      [
        ['Name', 'Price', 'Code'],
        ['Sucre, 1 kg', '1 234,56', '012345678905'],
        [''],
        ['Le "bon" thé', '12', '96385074'],
      ],
    ],
    [
      'semicolons, as French Excel writes them',
      'Nom;Prix\nCafé, moulu;12,5\n"two\nlines";3',
      [
        ['Nom', 'Prix'],
        ['Café, moulu', '12,5'],
        ['two\nlines', '3'],
      ],
    ],
    [
      'tabs',
      'a\tb\n1\t2\n',
      [
        ['a', 'b'],
        ['1', '2'],
      ],
    ],
    [
      'formula marks taken off what the export marked, and only that',
      "Nom,Tel\n'=1+1,'+213 555\n\"'@x\",'plain\n",
      [
        ['Nom', 'Tel'],
        ['=1+1', '+213 555'],
        ['@x', "'plain"],
      ],
    ],
  ])('%s', async (_, text, records) => expect(await readCsv(text)).toEqual(records));

  it('reads a long file a piece at a time, telling how far it is', async () => {
    const lines = Array.from({ length: 60_000 }, (_, i) => `Produit ${i};${i},5;${i}`);
    const seen: number[] = [];
    const records = await readCsv(['Nom;Prix;Stock', ...lines].join('\n'), (done) => seen.push(done));
    expect(records).toHaveLength(60_001);
    expect(records[60_000]).toEqual(['Produit 59999', '59999,5', '59999']);
    expect(seen.length).toBeGreaterThan(1);
    expect(seen.at(-1)).toBe(1);
  });
});

describe('separator', () => {
  it.each([
    ['Name,Price\n1;2;3', ','],
    ['Nom;Prix;Code\n1,5', ';'],
    ['"Nom; du produit",Prix', ','],
    ['a\tb', '\t'],
    ['Nom', ','],
  ])('%j', (text, separator) => expect(guessSeparator(text)).toBe(separator));
});

describe('workbook cells', () => {
  it.each([
    [null, ''],
    ['0.1', '0.1'],
    ['6111234567892', '6111234567892'],
    [true, 'true'],
    [new Date(Date.UTC(2026, 11, 15)), '2026-12-15'],
  ])('%j', (value, text) => expect(cellText(value)).toBe(text));
});

describe('workbook records', () => {
  it('a formula reads as the value saved with it; numbers as the file writes them', async () => {
    const sheets = await readXlsx(
      workbookOf(
        '<row r="1"><c r="A1" t="inlineStr"><is><t>Prix</t></is></c><c r="B1" t="inlineStr"><is><t>Total</t></is></c></row>' +
          '<row r="3"><c r="A3"><v>0.1</v></c><c r="B3"><f>A3*3</f><v>0.30000000000000004</v></c></row>',
      ),
    );
    expect(sheets).toMatchObject([
      {
        name: 'Produits',
        records: [
          ['Prix', 'Total'],
          ['', ''],
          ['0.1', '0.30000000000000004'],
        ],
      },
    ]);
  });

  // LibreOffice writes a code typed as a number without its leading zero; a text cell
  // keeps it. The sheet tells the two apart.
  it('knows which cells the workbook stored as numbers', async () => {
    const [sheet] = await readXlsx(
      workbookOf(
        '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>' +
          '<row r="2"><c r="A2"><v>36000291452</v></c><c r="B2" t="s"><v>2</v></c></row>' +
          '<row r="3"><c r="A3" t="inlineStr"><is><t>036000291452</t></is></c><c r="B3" t="n"><v>95.5</v></c></row>',
        ['Code', 'Nom', 'Lait'],
      ),
    );
    expect(sheet!.records).toEqual([
      ['Code', 'Nom'],
      ['36000291452', 'Lait'],
      ['036000291452', '95.5'],
    ]);
    const numbers = [0, 1, 2].map((row) => [0, 1].map((column) => isNumberCell(sheet!.numbers, row, column)));
    expect(numbers).toEqual([
      [false, false],
      [true, false],
      [false, true],
    ]);
  });

  // The reader's warm-up reads these before the user's file: they must read as any file.
  it('the warm-up samples read the same as a workbook and as a CSV', async () => {
    const [sheet] = await readXlsx(sampleWorkbook(3));
    expect(sheet.records).toEqual([
      ['Barcode', 'Name', 'Cost', 'Price', 'Stock', 'Weighable'],
      ['6130000000000', 'Produit 0', '40', '55.5', '0', 'oui'],
      ['6130000000001', 'Produit 1', '41', '56.5', '1', 'non'],
      ['6130000000002', 'Produit 2', '42', '57.5', '2', 'non'],
    ]);
    expect(await readCsv(sampleCsv(3))).toEqual(sheet.records);
    await expect(warmUp(() => false, 1)).resolves.toBeUndefined();
  });
});

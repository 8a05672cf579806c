import { describe, expect, it } from 'vitest';
import { cellText, guessSeparator, readCsv } from './importRead';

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

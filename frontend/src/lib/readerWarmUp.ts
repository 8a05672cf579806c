// A fresh worker runs its first reading cold: the engine has not compiled the unpacking,
// the XML and CSV parsing yet, and a cold reading of a big workbook takes about twice a
// warm one. The worker starts while the user is still in the file picker; it reads a
// small workbook and CSV of its own there, so that the user's file finds that code
// compiled. The workbook is made here (shared strings, numbers, a header row) so that
// the same paths run as for a real one.

import { strToU8, zipSync } from 'fflate';
import { checkUnpackedSize } from './importFile';
import { readCsv, readXlsx } from './importRead';

const ROWS = 1000;
const header = ['Barcode', 'Name', 'Cost', 'Price', 'Stock', 'Weighable'];

function sampleRows(rows: number): (string | number)[][] {
  return [
    header,
    ...Array.from({ length: rows }, (_, i) => [
      `61300${String(i).padStart(8, '0')}`,
      `Produit ${i}`,
      40 + (i % 50),
      55.5 + (i % 50),
      i % 20,
      i % 10 === 0 ? 'oui' : 'non',
    ]),
  ];
}

const xml = (body: string) => `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>${body}`;
const MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
const RELATIONSHIPS = 'http://schemas.openxmlformats.org/package/2006/relationships';
const OFFICE = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

// A workbook of one sheet whose data is `cells` (rows of cells as the sheet's XML
// writes them) and whose shared strings are `strings`.
export function workbookOf(cells: string, strings: string[] = []): Uint8Array {
  const type = (kind: string) => `application/vnd.openxmlformats-officedocument.spreadsheetml.${kind}+xml`;
  const relationship = (id: number, kind: string, target: string) =>
    `<Relationship Id="rId${id}" Type="${OFFICE}/${kind}" Target="${target}"/>`;
  return zipSync({
    '[Content_Types].xml': strToU8(
      xml(
        `<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
          `<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>` +
          `<Default Extension="xml" ContentType="application/xml"/>` +
          `<Override PartName="/xl/workbook.xml" ContentType="${type('sheet.main')}"/>` +
          `<Override PartName="/xl/worksheets/sheet1.xml" ContentType="${type('worksheet')}"/>` +
          `<Override PartName="/xl/sharedStrings.xml" ContentType="${type('sharedStrings')}"/>` +
          `</Types>`,
      ),
    ),
    '_rels/.rels': strToU8(
      xml(
        `<Relationships xmlns="${RELATIONSHIPS}">${relationship(1, 'officeDocument', 'xl/workbook.xml')}</Relationships>`,
      ),
    ),
    'xl/workbook.xml': strToU8(
      xml(
        `<workbook xmlns="${MAIN}" xmlns:r="${OFFICE}">` +
          `<sheets><sheet name="Produits" sheetId="1" r:id="rId1"/></sheets></workbook>`,
      ),
    ),
    'xl/_rels/workbook.xml.rels': strToU8(
      xml(
        `<Relationships xmlns="${RELATIONSHIPS}">` +
          relationship(1, 'worksheet', 'worksheets/sheet1.xml') +
          relationship(2, 'sharedStrings', 'sharedStrings.xml') +
          `</Relationships>`,
      ),
    ),
    'xl/worksheets/sheet1.xml': strToU8(
      xml(`<worksheet xmlns="${MAIN}"><sheetData>${cells}</sheetData></worksheet>`),
    ),
    'xl/sharedStrings.xml': strToU8(
      xml(
        `<sst xmlns="${MAIN}" count="${strings.length}" uniqueCount="${strings.length}">` +
          strings.map((s) => `<si><t>${s}</t></si>`).join('') +
          `</sst>`,
      ),
    ),
  });
}

// The sample rows as a workbook: text as shared strings, numbers as numbers.
export function sampleWorkbook(rows = ROWS): Uint8Array {
  const strings: string[] = [];
  const cells = sampleRows(rows).map((row, r) => {
    const line = row.map((value, c) => {
      const ref = `${String.fromCharCode(65 + c)}${r + 1}`;
      if (typeof value === 'number') return `<c r="${ref}"><v>${value}</v></c>`;
      strings.push(value);
      return `<c r="${ref}" t="s"><v>${strings.length - 1}</v></c>`;
    });
    return `<row r="${r + 1}">${line.join('')}</row>`;
  });
  return workbookOf(cells.join(''), strings);
}

export function sampleCsv(rows = ROWS): string {
  return sampleRows(rows)
    .map((row) => row.join(','))
    .join('\r\n');
}

// Each reading a few times over, the engine compiling what runs often, until `asked`
// says the user's file has come: a file never waits for more than one round.
export async function warmUp(asked: () => boolean = () => false, rounds = 6): Promise<void> {
  const workbook = sampleWorkbook();
  const csv = sampleCsv();
  for (let i = 0; i < rounds; i++) {
    // A message that has come runs before the next round.
    await new Promise((resolve) => setTimeout(resolve));
    if (asked()) return;
    checkUnpackedSize(workbook);
    await readXlsx(workbook);
    await readCsv(csv);
  }
}

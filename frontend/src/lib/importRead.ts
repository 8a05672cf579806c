// A product file read into records: rows of cells, each cell the text the file shows.
// CSV through papaparse, a piece at a time so that the progress bar moves; XLSX through
// read-excel-file. The page reads in a worker (productFile.ts).

import Papa from 'papaparse';
import readXlsxFile from 'read-excel-file/browser';
import type { NumberCells } from './importMapping';

export type Records = string[][];

export interface Sheet {
  name: string;
  records: Records;
  // A workbook's number cells; a CSV has no types, so it has none.
  numbers?: NumberCells;
}

const PIECE = 512 * 1024;

const separators = [',', ';', '\t'];

// The one of comma, semicolon and tab that the header line holds most of, outside quotes.
export function guessSeparator(text: string): string {
  const counts = new Map(separators.map((s) => [s, 0]));
  let quoted = false;
  for (const char of text) {
    if (char === '"') quoted = !quoted;
    else if (!quoted && (char === '\n' || char === '\r')) break;
    else if (!quoted && counts.has(char)) counts.set(char, counts.get(char)! + 1);
  }
  return separators.reduce((best, s) => (counts.get(s)! > counts.get(best)! ? s : best));
}

// A cell our export wrote after an apostrophe so that no spreadsheet runs it ('=1+1)
// reads back as it was.
function unmarkFormula(cell: string): string {
  return cell.charCodeAt(0) === 39 && /^'[=+\-@\t\r]/.test(cell) ? cell.slice(1) : cell;
}

// Quoted cells keep their separators and line breaks. Blank lines stay as empty records
// so that row numbers match the file's.
export function readCsv(text: string, progress: (done: number) => void = () => {}): Promise<Records> {
  return new Promise((resolve, reject) => {
    const records: Records = [];
    Papa.parse<string[]>(text, {
      delimiter: guessSeparator(text),
      skipEmptyLines: false,
      chunkSize: PIECE,
      chunk: (results: Papa.ParseResult<string[]>) => {
        for (const row of results.data) records.push(row.map(unmarkFormula));
        progress(Math.min(1, (results.meta.cursor ?? 0) / Math.max(1, text.length)));
      },
      complete: () => {
        // The line break that ends the last line is no row of its own.
        const last = records.at(-1);
        if (last && last.length === 1 && last[0] === '') records.pop();
        resolve(records);
      },
      error: (error: Error) => reject(error),
    });
  });
}

// A cell of a workbook as text: numbers as the file stores them (so "0.5", never a
// float's rounding), dates as YYYY-MM-DD, a formula as its value saved with the file.
export function cellText(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (value instanceof Date) return value.toISOString().slice(0, 10);
  return String(value);
}

// A number cell's text, kept apart from a text cell's until the sheet is built.
class NumberText {
  constructor(readonly text: string) {}
}

export async function readXlsx(bytes: Uint8Array): Promise<Sheet[]> {
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
  const sheets = await readXlsxFile<NumberText>(buffer, {
    parseNumber: (text) => new NumberText(text),
    trim: false,
  });
  return sheets.map(({ sheet, data }) => {
    const width = data.reduce((most, row) => Math.max(most, row.length), 0);
    const cells = new Uint8Array(data.length * width);
    const records = data.map((row, r) =>
      row.map((value, c) => {
        if (!(value instanceof NumberText)) return cellText(value);
        cells[r * width + c] = 1;
        return value.text;
      }),
    );
    return { name: sheet, records, numbers: { width, cells } };
  });
}

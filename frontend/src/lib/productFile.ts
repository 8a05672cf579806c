// A product file read from its first bytes to its records: its kind and size, the size
// a workbook unpacks to, the text's encoding, the parser, the number of rows. The page
// runs this in a worker (productFile.worker.ts) so that the till keeps answering while a
// big file is read; everything here is plain and runs the same under Vitest.

import {
  checkUnpackedSize,
  decodeText,
  fileKind,
  guessEncoding,
  rowsRefusal,
  sizeRefusal,
  unreadableRefusal,
  type Encoding,
  type FileKind,
  type Refusal,
} from './importFile';
import { readCsv, readXlsx, type Sheet } from './importRead';

export interface ReadFile {
  kind: FileKind;
  // The encoding the text was read in: the one asked for, else the one guessed.
  encoding: Encoding;
  sheets: Sheet[];
}

export type FileReading = ReadFile | { refusal: Refusal };

// What the page sends to the worker, and what comes back: any number of progress
// values from 0 to 1, then one reading.
export interface ReadRequest {
  file: File;
  encoding: Encoding | null;
}
export type ReadMessage = { progress: number } | { reading: FileReading };

// The kind of a file that may be read, by its name, its first bytes and its size: cheap
// enough to refuse a file before anything starts.
export async function kindOf(file: File): Promise<FileKind | Refusal> {
  const kind = fileKind(file.name, new Uint8Array(await file.slice(0, 4).arrayBuffer()));
  return typeof kind === 'string' ? (sizeRefusal(file.size) ?? kind) : kind;
}

// A file as the picker gives it; a CSV in `encoding` when one is asked for.
export async function readProductFile(
  file: File,
  encoding: Encoding | null,
  progress: (done: number) => void = () => {},
): Promise<FileReading> {
  const kind = await kindOf(file);
  if (typeof kind !== 'string') return { refusal: kind };
  const bytes = new Uint8Array(await file.arrayBuffer());
  let read: ReadFile;
  try {
    if (kind === 'xlsx') {
      // Most of a workbook's time goes to unpacking: the check counts for half the bar.
      const unpacked = checkUnpackedSize(bytes, undefined, (done) => progress(done / 2));
      if (unpacked) return { refusal: unpacked };
      read = { kind, encoding: 'utf-8', sheets: await readXlsx(bytes) };
    } else {
      const used = encoding ?? guessEncoding(bytes);
      const records = await readCsv(decodeText(bytes, used), progress);
      read = { kind, encoding: used, sheets: [{ name: file.name, records }] };
    }
  } catch {
    return { refusal: unreadableRefusal };
  }
  const tooMany = rowsRefusal(Math.max(...read.sheets.map((s) => s.records.length - 1)));
  if (tooMany) return { refusal: tooMany };
  progress(1);
  return read;
}

// What a product file must be before any of it is read: its kind, its size, the size
// its zip unpacks to, its text's encoding. Each refusal is one message key.

import { Inflate } from 'fflate';
import type { MessageKey } from './messages';

export const MOST_FILE_BYTES = 50 * 1024 * 1024;
// A product list of the most rows the store takes unpacks to a few tens of megabytes;
// past this a workbook is either something else or built to exhaust memory.
export const MOST_UNPACKED_BYTES = 256 * 1024 * 1024;
export const MOST_ROWS = 100_000;

export type FileKind = 'csv' | 'xlsx';

export interface Refusal {
  key: MessageKey;
  params?: Record<string, string | number>;
}

const ZIP_MAGIC = [0x50, 0x4b, 0x03, 0x04];

// By the name's ending, and for a workbook also by its first bytes (an old binary .xls
// renamed .xlsx is no zip).
export function fileKind(name: string, head: Uint8Array): FileKind | Refusal {
  const lower = name.toLowerCase();
  if (lower.endsWith('.csv') || lower.endsWith('.txt')) return 'csv';
  if (lower.endsWith('.xlsx') && ZIP_MAGIC.every((byte, i) => head[i] === byte)) return 'xlsx';
  return { key: 'import_refused_kind' };
}

export function sizeRefusal(bytes: number): Refusal | null {
  return bytes > MOST_FILE_BYTES ? { key: 'import_refused_size', params: { most: 50 } } : null;
}

export function rowsRefusal(rows: number): Refusal | null {
  return rows > MOST_ROWS ? { key: 'import_refused_rows', params: { rows, most: MOST_ROWS } } : null;
}

export const unpackedRefusal: Refusal = { key: 'import_refused_unpacked', params: { most: 256 } };
export const unreadableRefusal: Refusal = { key: 'import_refused_unreadable' };

// The entries of a workbook that are read: its XML parts (pictures and the rest are
// never unpacked).
export function isReadPart(name: string): boolean {
  return name.endsWith('.xml') || name.endsWith('.rels');
}

export interface ZipEntry {
  name: string;
  method: number;
  compressedSize: number;
  size: number;
  localOffset: number;
}

// The entries as the zip's central directory declares them, or null when there is no
// readable directory. A ZIP64 size (all ones) is kept as it reads, far over any limit.
export function zipEntries(bytes: Uint8Array): ZipEntry[] | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = -1;
  for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); i--) {
    if (view.getUint32(i, true) === 0x06054b50) {
      end = i;
      break;
    }
  }
  if (end < 0) return null;
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const entries: ZipEntry[] = [];
  const decoder = new TextDecoder();
  for (let i = 0; i < count; i++) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) return null;
    const nameLength = view.getUint16(at + 28, true);
    const extra = view.getUint16(at + 30, true);
    const comment = view.getUint16(at + 32, true);
    entries.push({
      method: view.getUint16(at + 10, true),
      compressedSize: view.getUint32(at + 20, true),
      size: view.getUint32(at + 24, true),
      localOffset: view.getUint32(at + 42, true),
      name: decoder.decode(bytes.subarray(at + 46, at + 46 + nameLength)),
    });
    at += 46 + nameLength + extra + comment;
  }
  return entries;
}

// The declared sizes first, then each read part inflated for real, a small piece at a
// time, counting what comes out: a part that unpacks past what it declared, or a total
// past the limit, stops the inflating there. Null when the workbook passes.
export function checkUnpackedSize(
  bytes: Uint8Array,
  limit = MOST_UNPACKED_BYTES,
  progress: (done: number) => void = () => {},
): Refusal | null {
  const entries = zipEntries(bytes)?.filter((entry) => isReadPart(entry.name));
  if (!entries) return unreadableRefusal;
  const declared = entries.reduce((sum, entry) => sum + entry.size, 0);
  if (declared > limit) return unpackedRefusal;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const compressed = entries.reduce((sum, entry) => sum + entry.compressedSize, 0);
  let read = 0;
  let total = 0;
  for (const entry of entries) {
    const local = entry.localOffset;
    if (local + 30 > bytes.length || view.getUint32(local, true) !== 0x04034b50) return unreadableRefusal;
    const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    const data = bytes.subarray(start, start + entry.compressedSize);
    if (entry.method === 0) {
      if (data.length > entry.size) return unpackedRefusal;
      total += data.length;
      continue;
    }
    if (entry.method !== 8) return unreadableRefusal;
    let unpacked = 0;
    let over = false;
    const inflate = new Inflate((chunk) => {
      unpacked += chunk.length;
      if (unpacked > entry.size || total + unpacked > limit) over = true;
    });
    // 16 KB of deflate unpacks to at most about 16 MB: the count stops a bomb early.
    const PIECE = 16 * 1024;
    try {
      for (let at = 0; at < data.length && !over; at += PIECE) {
        inflate.push(data.subarray(at, at + PIECE), at + PIECE >= data.length);
        read += Math.min(PIECE, data.length - at);
        if ((at / PIECE) % 64 === 63) progress(read / compressed);
      }
    } catch {
      return unreadableRefusal;
    }
    if (over) return unpackedRefusal;
    total += unpacked;
  }
  return null;
}

export type Encoding = 'utf-8' | 'windows-1256' | 'windows-1252';
export const encodings: Encoding[] = ['utf-8', 'windows-1256', 'windows-1252'];

export function isUtf8(bytes: Uint8Array): boolean {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch {
    return false;
  }
}

// UTF-8 when the bytes are valid UTF-8. Otherwise one of the two Windows code pages
// Excel saves in: Windows-1256 keeps the French accented small letters where
// Windows-1252 has them, so a file whose high bytes mostly read as Arabic letters in
// Windows-1256 is Arabic, and any other is Western.
export function guessEncoding(bytes: Uint8Array): Encoding {
  if (isUtf8(bytes)) return 'utf-8';
  const sample = bytes.subarray(0, 1024 * 1024);
  let high = 0;
  for (const byte of sample) if (byte >= 0x80) high++;
  const arabic = (decodeText(sample, 'windows-1256').match(/[\u0600-\u06ff]/g) ?? []).length;
  return arabic * 2 > high ? 'windows-1256' : 'windows-1252';
}

// The file's text; a UTF-8 byte-order mark is dropped.
export function decodeText(bytes: Uint8Array, encoding: Encoding): string {
  return new TextDecoder(encoding).decode(bytes);
}

// Reads back what the backend wrote to a receipt printer: the ESC/POS commands a
// receipt uses, the raster bands joined into one image. Any other byte is an error, so a
// stray or malformed command fails the test that reads it.

export interface PrinterJob {
  // Dots a line, and rows; bits as the page packs them (rows of width / 8 bytes, highest
  // bit leftmost, 1 = black).
  width: number;
  height: number;
  bits: Uint8Array;
  bands: number;
  cuts: number;
  // Drawer pulses (ESC p).
  pulses: number;
}

const ESC = 0x1b;
const GS = 0x1d;
const LF = 0x0a;

// One job a reset (ESC @): a file written twice holds two.
export function decodeJobs(bytes: Uint8Array): PrinterJob[] {
  const jobs: PrinterJob[] = [];
  let job: PrinterJob | null = null;
  const rows: Uint8Array[] = [];
  const finish = () => {
    if (!job) return;
    job.bits = concat(rows.splice(0));
    jobs.push(job);
  };
  let i = 0;
  const need = (n: number) => {
    if (i + n > bytes.length) throw new Error(`command at ${i} cut short`);
  };
  while (i < bytes.length) {
    const b = bytes[i]!;
    if (b === ESC && bytes[i + 1] === 0x40) {
      finish();
      job = { width: 0, height: 0, bits: new Uint8Array(), bands: 0, cuts: 0, pulses: 0 };
      i += 2;
      continue;
    }
    if (!job) throw new Error(`byte 0x${b.toString(16)} at ${i} before ESC @`);
    // Paper fed: LF, ESC d n, ESC J n.
    if (b === LF) {
      i += 1;
    } else if (b === ESC && (bytes[i + 1] === 0x64 || bytes[i + 1] === 0x4a)) {
      need(3);
      i += 3;
    } else if (b === ESC && bytes[i + 1] === 0x70) {
      need(5);
      job.pulses += 1;
      i += 5;
    } else if (b === GS && bytes[i + 1] === 0x76 && bytes[i + 2] === 0x30) {
      need(8);
      if (bytes[i + 3] !== 0) throw new Error(`raster band at ${i} is not at normal density`);
      const rowBytes = bytes[i + 4]! | (bytes[i + 5]! << 8);
      const height = bytes[i + 6]! | (bytes[i + 7]! << 8);
      if (job.bands > 0 && rowBytes * 8 !== job.width) throw new Error(`band at ${i} changes the width`);
      need(8 + rowBytes * height);
      job.width = rowBytes * 8;
      job.height += height;
      job.bands += 1;
      rows.push(bytes.slice(i + 8, i + 8 + rowBytes * height));
      i += 8 + rowBytes * height;
    } else if (b === GS && bytes[i + 1] === 0x56) {
      need(3);
      const m = bytes[i + 2]!;
      job.cuts += 1;
      // Function B (65, 66) carries a feed before the cut.
      i += m === 65 || m === 66 ? 4 : 3;
    } else {
      throw new Error(`unexpected byte 0x${b.toString(16)} at ${i}`);
    }
  }
  finish();
  return jobs;
}

function concat(parts: Uint8Array[]): Uint8Array {
  const all = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    all.set(p, at);
    at += p.length;
  }
  return all;
}

// A drawn receipt or label as a thermal printer takes it: one bit a dot, rows of
// ceil(width / 8) bytes, top row first, the highest bit the leftmost dot, 1 = black.
// Text wants a hard threshold (grey edges of letters become black or white, never
// speckled); pictures want dithering, which `dither` gives them.

export interface RasterImage {
  width: number;
  height: number;
  // base64 of the rows, packed with PackBits when `packing` says so
  data: string;
  packing?: 'packbits';
}

// The pixels of a canvas, as getImageData gives them: RGBA, 4 bytes a pixel.
export interface Pixels {
  width: number;
  height: number;
  data: Uint8ClampedArray;
}

// Dots darker than this (0 black … 255 white, after blending on white paper) print.
export const TEXT_THRESHOLD = 160;

// Opaque white, in either byte order.
const WHITE = 0xffffffff;

function luminance(data: Uint8ClampedArray, i: number): number {
  const alpha = data[i + 3]! / 255;
  const lum = 0.299 * data[i]! + 0.587 * data[i + 1]! + 0.114 * data[i + 2]!;
  // A transparent canvas is white paper.
  return lum * alpha + 255 * (1 - alpha);
}

function pack(width: number, height: number, black: (x: number, y: number) => boolean): Uint8Array {
  const rowBytes = Math.ceil(width / 8);
  const bits = new Uint8Array(rowBytes * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (black(x, y)) bits[y * rowBytes + (x >> 3)]! |= 0x80 >> (x & 7);
    }
  }
  return bits;
}

export function threshold(pixels: Pixels, level = TEXT_THRESHOLD): Uint8Array {
  const { width, height, data } = pixels;
  const rowBytes = Math.ceil(width / 8);
  const bits = new Uint8Array(rowBytes * height);
  // Most of a receipt is white paper: a pixel read as one word is skipped at once.
  const words = new Uint32Array(data.buffer, data.byteOffset, width * height);
  // One pass in memory order, without a call a dot: a receipt is half a million dots.
  for (let y = 0, p = 0; y < height; y++) {
    const row = y * rowBytes;
    for (let x = 0; x < width; x++, p++) {
      if (words[p] === WHITE) continue;
      if (luminance(data, p * 4) < level) bits[row + (x >> 3)]! |= 0x80 >> (x & 7);
    }
  }
  return bits;
}

// Floyd–Steinberg error diffusion, for photographs and logos with shades.
export function dither(pixels: Pixels): Uint8Array {
  const { width, height, data } = pixels;
  const grey = new Float32Array(width * height);
  for (let p = 0; p < grey.length; p++) grey[p] = luminance(data, p * 4);
  const out = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const p = y * width + x;
      const old = grey[p]!;
      const ink = old < 128;
      out[p] = ink ? 1 : 0;
      const error = old - (ink ? 0 : 255);
      if (x + 1 < width) grey[p + 1]! += (error * 7) / 16;
      if (y + 1 < height) {
        if (x > 0) grey[p + width - 1]! += (error * 3) / 16;
        grey[p + width]! += (error * 5) / 16;
        if (x + 1 < width) grey[p + width + 1]! += error / 16;
      }
    }
  }
  return pack(width, height, (x, y) => out[y * width + x] === 1);
}

const BASE64 = Uint8Array.from('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/', (c) =>
  c.charCodeAt(0),
);
const PAD = 61; // '='

// The engine's own encoder where it has one (Uint8Array.prototype.toBase64); else
// encoded by hand into bytes: a receipt is some 100 KB, which btoa over a string built
// from char codes takes tens of milliseconds to turn around.
export function toBase64(bytes: Uint8Array): string {
  const native = (bytes as Uint8Array & { toBase64?: () => string }).toBase64;
  if (typeof native === 'function') return native.call(bytes);
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  let o = 0;
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = (bytes[i]! << 16) | (bytes[i + 1]! << 8) | bytes[i + 2]!;
    out[o++] = BASE64[n >> 18]!;
    out[o++] = BASE64[(n >> 12) & 63]!;
    out[o++] = BASE64[(n >> 6) & 63]!;
    out[o++] = BASE64[n & 63]!;
  }
  if (i < bytes.length) {
    const n = (bytes[i]! << 16) | ((bytes[i + 1] ?? 0) << 8);
    out[o] = BASE64[n >> 18]!;
    out[o + 1] = BASE64[(n >> 12) & 63]!;
    out[o + 2] = i + 1 < bytes.length ? BASE64[(n >> 6) & 63]! : PAD;
    out[o + 3] = PAD;
  }
  return new TextDecoder().decode(out);
}

// PackBits, TIFF's run-length code: a count byte n, then n + 1 bytes to copy (n from 0
// to 127), or one byte to repeat 257 - n times (n from 129 to 255). A receipt is mostly
// white: packed, it crosses to the backend at a fraction of its size, which is most of
// what sending it costs.
export function packBits(bytes: Uint8Array): Uint8Array {
  const out = new Uint8Array(bytes.length + Math.ceil(bytes.length / 128));
  let o = 0;
  let i = 0;
  const n = bytes.length;
  const runAt = (k: number) => k + 2 < n && bytes[k] === bytes[k + 1] && bytes[k] === bytes[k + 2];
  while (i < n) {
    if (runAt(i)) {
      let run = 3;
      while (i + run < n && run < 128 && bytes[i + run] === bytes[i]) run++;
      out[o++] = 257 - run;
      out[o++] = bytes[i]!;
      i += run;
      continue;
    }
    // Bytes to copy, up to the next run of three or 128 of them.
    let end = i + 1;
    while (end < n && end - i < 128 && !runAt(end)) end++;
    out[o++] = end - i - 1;
    out.set(bytes.subarray(i, end), o);
    o += end - i;
    i = end;
  }
  return out.subarray(0, o);
}

export function toRaster(pixels: Pixels, bits: Uint8Array = threshold(pixels)): RasterImage {
  return { width: pixels.width, height: pixels.height, data: toBase64(packBits(bits)), packing: 'packbits' };
}

import { describe, expect, it } from 'vitest';
import { dither, packBits, threshold, toBase64, toRaster, type Pixels } from './raster';

function pixels(width: number, height: number, grey: (x: number, y: number) => number, alpha = 255): Pixels {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      data.set([grey(x, y), grey(x, y), grey(x, y), alpha], i);
    }
  }
  return { width, height, data };
}

describe('raster', () => {
  it('packs the leftmost dot in the highest bit, rows padded to whole bytes', () => {
    // 10 dots wide: dots 0 and 9 black on row 0, dot 8 on row 1.
    const p = pixels(10, 2, (x, y) => ((y === 0 && (x === 0 || x === 9)) || (y === 1 && x === 8) ? 0 : 255));
    expect([...threshold(p)]).toEqual([0x80, 0x40, 0x00, 0x80]);
  });

  it.each([
    ['black', 0, 255, 0xff],
    ['mid grey edge of a letter', 150, 255, 0xff],
    ['light grey', 200, 255, 0x00],
    ['transparent black is paper', 0, 0, 0x00],
  ])('threshold: %s', (_name, grey, alpha, byte) => {
    expect([...threshold(pixels(8, 1, () => grey, alpha))]).toEqual([byte]);
  });

  it('dithers a half grey to about half the dots', () => {
    const bits = dither(pixels(64, 64, () => 128));
    let ones = 0;
    for (const b of bits) for (let i = 0; i < 8; i++) ones += (b >> i) & 1;
    expect(ones / (64 * 64)).toBeGreaterThan(0.4);
    expect(ones / (64 * 64)).toBeLessThan(0.6);
  });

  it.each([0, 1, 2, 3, 4, 5])('encodes %d bytes to the same base64 as btoa', (length) => {
    const bytes = Uint8Array.from({ length }, (_, i) => 250 - i * 61);
    expect(toBase64(bytes)).toBe(btoa(String.fromCharCode(...bytes)));
  });

  it('encodes large images to base64 without overflowing the stack', () => {
    const bytes = new Uint8Array(200_000).map((_, i) => i & 0xff);
    const back = Uint8Array.from(atob(toBase64(bytes)), (c) => c.charCodeAt(0));
    expect(back).toEqual(bytes);
    const image = toRaster(pixels(16, 1, (x) => (x < 8 ? 0 : 255)));
    expect(image).toEqual({ width: 16, height: 1, data: btoa('\x01\xff\x00'), packing: 'packbits' });
  });

  // Bytes written as hexadecimal digits, two a byte.
  const hex = (digits: string) => digits.match(/../g)!.map((byte) => parseInt(byte, 16));

  it.each([
    [
      "Apple's example",
      hex('aaaaaa80002aaaaaaaaa80002a22' + 'aa'.repeat(10)),
      hex('feaa0280002afdaa0380002a22f7aa'),
    ],
    ['a blank stretch longer than a run', Array(300).fill(0), [0x81, 0, 0x81, 0, 0xd5, 0]],
    ['two alike are copied, not repeated', [1, 1, 2], [0x02, 1, 1, 2]],
    ['copies of at most 128 bytes', [...Array(130).keys()], [0x7f, ...Array(128).keys(), 0x01, 128, 129]],
    ['nothing', [], []],
  ])('packs %s', (_, bytes, packed) => {
    expect([...packBits(Uint8Array.from(bytes))]).toEqual(packed);
  });
});

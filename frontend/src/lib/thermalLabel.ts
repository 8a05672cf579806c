// A barcode label drawn on a canvas at the receipt printer's width and reduced to one
// bit a dot: the bars land on whole dots, the name and price go through the text
// threshold.

import type { EanSymbol } from './ean';
import { symbolGeometry, thermalLayout, wrapLines } from './labels';
import { threshold, toRaster, type RasterImage } from './raster';

const FONT = "'Noto Sans Arabic UI', 'Inter', sans-serif";
const ARABIC = /[\u0600-\u06ff]/;

export function thermalLabel(width: number, name: string, price: string, symbol: EanSymbol): RasterImage {
  const canvas = document.createElement('canvas');
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error('No canvas to draw the label on.');
  const geometry = symbolGeometry(symbol);
  const probe = thermalLayout(width, geometry, 2);
  ctx.font = `bold ${probe.nameSize}px ${FONT}`;
  const lines = wrapLines(name, width - probe.margin * 2, 2, (text) => ctx.measureText(text).width);
  const layout = thermalLayout(width, geometry, lines.length);

  canvas.width = layout.width;
  canvas.height = layout.height;
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, layout.width, layout.height);
  ctx.fillStyle = '#000';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'top';
  ctx.direction = ARABIC.test(name) ? 'rtl' : 'ltr';
  ctx.font = `bold ${layout.nameSize}px ${FONT}`;
  lines.forEach((line, i) =>
    ctx.fillText(line, layout.width / 2, layout.nameTop + i * layout.nameLineHeight),
  );

  const dot = layout.dotsPerModule;
  for (const bar of geometry.bars) {
    const height = bar.guard ? layout.guardsHeight : layout.barsHeight;
    ctx.fillRect(layout.left + bar.x * dot, layout.barsTop, bar.width * dot, height);
  }
  ctx.direction = 'ltr';
  ctx.textBaseline = 'alphabetic';
  ctx.font = `${layout.digitSize}px ${FONT}`;
  for (const digits of geometry.digits) {
    ctx.fillText(digits.text, layout.left + digits.centre * dot, layout.digitsBaseline);
  }
  ctx.font = `bold ${layout.priceSize}px ${FONT}`;
  ctx.fillText(price, layout.width / 2, layout.priceBaseline);

  const pixels = ctx.getImageData(0, 0, layout.width, layout.height);
  return toRaster(pixels, threshold(pixels));
}

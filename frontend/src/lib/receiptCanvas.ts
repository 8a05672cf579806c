// A receipt drawn the way a thermal printer prints it: black on white, exactly the
// paper's width in dots, as long as its content. The web engine shapes Arabic and
// orders right-to-left lines, which the printers' own fonts cannot; raster.ts then
// reduces the drawing to one bit a dot.

import { textDirection, withBracketMarks } from './direction';
import { threshold, toRaster, type RasterImage } from './raster';
import type { Receipt, ReceiptBlock } from './receipt';

// At 203 dpi: 24 dots is about 3 mm, the size of a receipt's body text.
const BODY = 24;
const TITLE = 36;
const TOTAL = 30;
const LINE_HEIGHT = 1.35;
const MARGIN = 8;
const GAP = 16;
// A little paper after the last line, so that the cut does not touch it.
const TAIL = 24;

type Align = 'start' | 'end' | 'center';
type Direction = 'ltr' | 'rtl';

interface Run {
  text: string;
  font: string;
  align: Align;
  y: number;
  // The direction of the text the run is part of: a name wrapped over several lines is
  // laid out in the direction of its first letter, not of each line's.
  direction: Direction;
}

interface Drawing {
  runs: Run[];
  rules: number[];
  height: number;
}

// The page's own typeface (Inter, and an Arabic face for Arabic letters).
function family(): string {
  const value = getComputedStyle(document.documentElement).getPropertyValue('--font-display').trim();
  return value || 'sans-serif';
}

function fontOf(size: number, bold: boolean, face: string): string {
  return `${bold ? 'bold ' : ''}${size}px ${face}`;
}

const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

// Lines of at most `room` dots, broken between words; a word longer than a line is
// broken between its letters, so that nothing is ever cut off.
function wrap(ctx: CanvasRenderingContext2D, text: string, room: number): string[] {
  const lines: string[] = [];
  let line = '';
  const fits = (t: string) => ctx.measureText(t).width <= room;
  for (const word of text.split(/\s+/).filter((w) => w !== '')) {
    const joined = line === '' ? word : `${line} ${word}`;
    if (fits(joined)) {
      line = joined;
      continue;
    }
    if (line !== '') lines.push(line);
    line = '';
    if (fits(word)) {
      line = word;
      continue;
    }
    for (const { segment } of graphemes.segment(word)) {
      if (line !== '' && !fits(line + segment)) {
        lines.push(line);
        line = '';
      }
      line += segment;
    }
  }
  if (line !== '' || lines.length === 0) lines.push(line);
  return lines;
}

// Places every piece of text: first measured, then drawn on a canvas of the final height.
function layout(
  ctx: CanvasRenderingContext2D,
  blocks: readonly ReceiptBlock[],
  width: number,
  face: string,
  rtl: boolean,
): Drawing {
  const room = width - 2 * MARGIN;
  const runs: Run[] = [];
  const rules: number[] = [];
  let y = MARGIN;
  // Each text in its own direction, as the screen's dir="auto" lays it out; one without a
  // letter takes the receipt's.
  const directionOf = (text: string): Direction => textDirection(text) ?? (rtl ? 'rtl' : 'ltr');

  const put = (text: string, size: number, bold: boolean, align: Align) => {
    const font = fontOf(size, bold, face);
    ctx.font = font;
    const direction = directionOf(text);
    for (const line of wrap(ctx, text, room)) {
      runs.push({ text: line, font, align, y: y + (size * LINE_HEIGHT) / 2, direction });
      y += size * LINE_HEIGHT;
    }
  };
  // A label and its value on one line when both fit, else the value on a line of its own.
  const pair = (start: string, end: string, size: number, bold: boolean) => {
    const font = fontOf(size, bold, face);
    ctx.font = font;
    const together = ctx.measureText(start).width + GAP + ctx.measureText(end).width <= room;
    if (together && start !== '') {
      const middle = y + (size * LINE_HEIGHT) / 2;
      runs.push(
        { text: start, font, align: 'start', y: middle, direction: directionOf(start) },
        { text: end, font, align: 'end', y: middle, direction: directionOf(end) },
      );
      y += size * LINE_HEIGHT;
      return;
    }
    if (start !== '') put(start, size, bold, 'start');
    put(end, size, bold, 'end');
  };

  for (const block of blocks) {
    switch (block.kind) {
      case 'title':
        put(block.text, TITLE, true, 'center');
        break;
      case 'centre':
        put(block.text, BODY, block.strong ?? false, 'center');
        break;
      case 'pair':
        pair(block.start, block.end, BODY, false);
        break;
      case 'item':
        put(block.name, BODY, false, 'start');
        pair(block.detail, block.amount, BODY, false);
        break;
      case 'total':
        pair(block.label, block.amount, TOTAL, true);
        break;
      case 'rule':
        y += BODY / 3;
        rules.push(Math.round(y));
        y += BODY / 3 + 2;
        break;
    }
  }
  return { runs, rules, height: Math.ceil(y + TAIL) };
}

function allText(blocks: readonly ReceiptBlock[]): string {
  return blocks.map((b) => Object.values(b).join(' ')).join(' ');
}

// The receipt on a canvas `width` dots wide. The fonts are loaded first: a face still
// loading would draw in a fallback that the next print would not use.
export async function drawReceipt(receipt: Receipt, width: number): Promise<HTMLCanvasElement> {
  const face = family();
  const text = allText(receipt.blocks);
  await Promise.all(
    [BODY, TOTAL, TITLE].flatMap((size) =>
      [false, true].map((bold) => document.fonts.load(fontOf(size, bold, face), text)),
    ),
  );
  const canvas = document.createElement('canvas');
  canvas.width = width;
  const measuring = canvas.getContext('2d')!;
  measuring.direction = receipt.rtl ? 'rtl' : 'ltr';
  const drawing = layout(measuring, receipt.blocks, width, face, receipt.rtl);

  // Setting the height clears the canvas and its settings.
  canvas.height = drawing.height;
  const ctx = canvas.getContext('2d')!;
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, width, drawing.height);
  ctx.fillStyle = '#000';
  ctx.textBaseline = 'middle';
  ctx.textAlign = 'left';
  for (const run of drawing.runs) {
    ctx.font = run.font;
    drawRun(ctx, run, width, receipt.rtl);
  }
  for (const y of drawing.rules) ctx.fillRect(MARGIN, y, width - 2 * MARGIN, 2);
  return canvas;
}

// A run's pieces in reading order: the left-to-right pieces the receipt isolates (amounts,
// dates) and the text between them.
export function runPieces(text: string): { text: string; ltr: boolean }[] {
  const pieces: { text: string; ltr: boolean }[] = [];
  for (const part of text.split(/(\u2066[^\u2066\u2069]*\u2069)/u)) {
    if (part === '') continue;
    const ltr = part.startsWith('\u2066');
    pieces.push({ text: ltr ? part.slice(1, -1) : part, ltr });
  }
  return pieces;
}

// Draws the pieces side by side in visual order, each in its own direction: the isolated
// ones left to right, the rest in the run's. Some engines' canvases (WebKitGTK's) ignore
// the isolate marks and would print "DA 65" for "65 DA" in an Arabic line, so the
// isolation is done here rather than left to the engine; the canvas's direction, which
// both engines follow, orders the letters within a piece. The receipt's direction places
// the run (start is the right on an Arabic receipt), the run's own orders its pieces.
function drawRun(ctx: CanvasRenderingContext2D, run: Run, width: number, rtl: boolean): void {
  const pieces = runPieces(run.text).map((piece) => {
    const direction: Direction = piece.ltr ? 'ltr' : run.direction;
    const text = piece.ltr ? piece.text : withBracketMarks(piece.text, direction);
    ctx.direction = direction;
    return { ...piece, text, direction, width: ctx.measureText(text).width };
  });
  const total = pieces.reduce((sum, piece) => sum + piece.width, 0);
  const towardsLeft = (run.align === 'start') !== rtl;
  let x = run.align === 'center' ? (width - total) / 2 : towardsLeft ? MARGIN : width - MARGIN - total;
  for (const piece of run.direction === 'rtl' ? pieces.reverse() : pieces) {
    const ltr = piece.direction === 'ltr';
    ctx.direction = piece.direction;
    ctx.textAlign = ltr ? 'left' : 'right';
    ctx.fillText(piece.text, ltr ? x : x + piece.width, run.y);
    x += piece.width;
  }
}

// The receipt as the printer takes it.
export async function receiptRaster(receipt: Receipt, width: number): Promise<RasterImage> {
  const canvas = await drawReceipt(receipt, width);
  const pixels = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height);
  return toRaster(pixels, threshold(pixels));
}

import { describe, expect, it } from 'vitest';
import {
  centredSpacing,
  clampCopies,
  clampStart,
  layoutById,
  layoutsOf,
  placeLabels,
  spacingFault,
  withCopies,
} from './labelSheets';

describe('layouts', () => {
  it.each([
    // id, centred top and left margins, the last label's corner on a full sheet
    ['3x8', 0.5, 0, { x: 140, y: 259.5 }],
    ['3x7', 0.45, 0, { x: 140, y: 254.25 }],
    ['4x10', 0, 0, { x: 157.5, y: 267.3 }],
    ['2x4', 0, 0, { x: 105, y: 222.75 }],
    ['3x4', 0, 0, { x: 140, y: 222.75 }],
  ])('%s fills an A4 page, centred', (id, top, left, last) => {
    const layout = layoutById(id);
    const spacing = centredSpacing(layout);
    expect(spacing).toEqual({ top, left, gapX: 0, gapY: 0 });
    expect(spacingFault(layout, spacing)).toBeNull();
    const { placements, sheets } = placeLabels(layout, spacing, layout.columns * layout.rows);
    expect(sheets).toBe(1);
    expect(placements.at(-1)).toMatchObject(last);
  });

  it('offers barcode and shelf layouts apart', () => {
    expect(layoutsOf('barcode').map((l) => l.id)).toEqual(['3x8', '3x7', '4x10']);
    expect(layoutsOf('shelf').map((l) => l.id)).toEqual(['2x4', '3x4']);
  });
});

describe('placeLabels', () => {
  const layout = layoutById('3x8');
  const spacing = { top: 10, left: 5, gapX: 2.5, gapY: 1 };

  it('goes row by row with the gaps between labels, not after the last', () => {
    const { placements } = placeLabels(layout, spacing, 4);
    expect(placements).toEqual([
      { sheet: 0, position: 0, x: 5, y: 10 },
      { sheet: 0, position: 1, x: 77.5, y: 10 },
      { sheet: 0, position: 2, x: 150, y: 10 },
      { sheet: 0, position: 3, x: 5, y: 48 },
    ]);
  });

  it.each([
    // count, start, sheets, the last label's sheet and position
    [30, 1, 2, [1, 5]],
    [24, 1, 1, [0, 23]],
    [25, 1, 2, [1, 0]],
    [1, 24, 1, [0, 23]],
    [2, 24, 2, [1, 0]],
    [30, 20, 3, [2, 0]],
    [0, 5, 0, null],
  ])('%d labels from position %d take %d sheets', (count, start, sheets, last) => {
    const result = placeLabels(layout, centredSpacing(layout), count, start);
    expect(result.sheets).toBe(sheets);
    expect(result.placements).toHaveLength(count);
    const end = result.placements.at(-1);
    expect(end ? [end.sheet, end.position] : null).toEqual(last);
  });

  it('starts a half-used sheet at its first free position', () => {
    const [first] = placeLabels(layout, centredSpacing(layout), 1, 8).placements;
    // Position 8 is the middle of the third row.
    expect(first).toEqual({ sheet: 0, position: 7, x: 70, y: 74.5 });
  });
});

describe('spacingFault', () => {
  const layout = layoutById('3x7');
  it.each([
    [{ top: 0.45, left: 0, gapX: 0, gapY: 0 }, null],
    [{ top: 0.9, left: 0, gapX: 0, gapY: 0 }, null],
    [{ top: 0.92, left: 0, gapX: 0, gapY: 0 }, 'too_tall'],
    [{ top: 0, left: 0, gapX: 0, gapY: 0.2 }, 'too_tall'],
    [{ top: 0, left: 0.5, gapX: 0, gapY: 0 }, 'too_wide'],
    [{ top: 0, left: 0, gapX: 1, gapY: 0 }, 'too_wide'],
    [{ top: -1, left: 0, gapX: 0, gapY: 0 }, 'negative'],
    [{ top: Number.NaN, left: 0, gapX: 0, gapY: 0 }, 'negative'],
  ])('%o: %s', (spacing, fault) => {
    expect(spacingFault(layout, spacing)).toBe(fault);
  });
});

describe('counts as typed', () => {
  it.each([
    [null, 1, 1],
    [0, 1, 1],
    [3.7, 3, 3],
    [99, 24, 500],
    [-4, 1, 1],
  ])('%s gives start %d and copies', (typed, start, copies) => {
    expect(clampStart(layoutById('3x8'), typed)).toBe(start);
    expect(clampCopies(typed === 99 ? 9999 : typed)).toBe(copies);
  });

  it('repeats each product in order', () => {
    expect(withCopies(['a', 'b'], 3)).toEqual(['a', 'a', 'a', 'b', 'b', 'b']);
  });
});

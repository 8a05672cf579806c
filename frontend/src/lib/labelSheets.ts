// Sheets of labels on A4: the layouts sold as sticker sheets, the page margins and gaps
// the user adjusts to their printer, and where each label of a run falls. Every length
// is in millimetres; positions count from the sheet's top left corner, row by row, as
// the sheet lies in the printer whatever the page's language.

export const A4 = { width: 210, height: 297 } as const;

export type LabelKind = 'barcode' | 'shelf';

export interface SheetLayout {
  id: string;
  kind: LabelKind;
  columns: number;
  rows: number;
  // One label's size.
  width: number;
  height: number;
}

export const LAYOUTS: readonly SheetLayout[] = [
  { id: '3x8', kind: 'barcode', columns: 3, rows: 8, width: 70, height: 37 },
  { id: '3x7', kind: 'barcode', columns: 3, rows: 7, width: 70, height: 42.3 },
  { id: '4x10', kind: 'barcode', columns: 4, rows: 10, width: 52.5, height: 29.7 },
  { id: '2x4', kind: 'shelf', columns: 2, rows: 4, width: 105, height: 74.25 },
  { id: '3x4', kind: 'shelf', columns: 3, rows: 4, width: 70, height: 74.25 },
];

export function layoutById(id: string): SheetLayout {
  return LAYOUTS.find((layout) => layout.id === id) ?? LAYOUTS[0]!;
}

export function layoutsOf(kind: LabelKind): SheetLayout[] {
  return LAYOUTS.filter((layout) => layout.kind === kind);
}

// The page's margins (top and left; the others are what remains) and the gaps between
// labels.
export interface Spacing {
  top: number;
  left: number;
  gapX: number;
  gapY: number;
}

const round = (mm: number) => Math.round(mm * 100) / 100;

// No gaps, and the labels centred on the page: how the sheets are cut.
export function centredSpacing(layout: SheetLayout): Spacing {
  return {
    top: round((A4.height - layout.rows * layout.height) / 2),
    left: round((A4.width - layout.columns * layout.width) / 2),
    gapX: 0,
    gapY: 0,
  };
}

export type SpacingFault = 'negative' | 'too_wide' | 'too_tall';

// A hundredth of a millimetre of slack: 7 × 42.3 mm is 296.1 mm on paper, not 296.0999….
const SLACK = 0.01;

export function spacingFault(layout: SheetLayout, spacing: Spacing): SpacingFault | null {
  const { top, left, gapX, gapY } = spacing;
  if ([top, left, gapX, gapY].some((mm) => !Number.isFinite(mm) || mm < 0)) return 'negative';
  if (left + layout.columns * layout.width + (layout.columns - 1) * gapX > A4.width + SLACK)
    return 'too_wide';
  if (top + layout.rows * layout.height + (layout.rows - 1) * gapY > A4.height + SLACK) return 'too_tall';
  return null;
}

export interface Placement {
  // Which sheet, from 0, and which position on it, from 0.
  sheet: number;
  position: number;
  x: number;
  y: number;
}

export function perSheet(layout: SheetLayout): number {
  return layout.columns * layout.rows;
}

// The first position to use, from 1: a whole number within the sheet.
export function clampStart(layout: SheetLayout, start: number | null): number {
  if (start === null || !Number.isFinite(start)) return 1;
  return Math.min(perSheet(layout), Math.max(1, Math.floor(start)));
}

// `count` labels in order from position `start` (from 1) of the first sheet, filling
// each sheet before the next.
export function placeLabels(
  layout: SheetLayout,
  spacing: Spacing,
  count: number,
  start = 1,
): { placements: Placement[]; sheets: number } {
  const size = perSheet(layout);
  const first = clampStart(layout, start) - 1;
  const placements: Placement[] = [];
  for (let i = 0; i < count; i++) {
    const slot = first + i;
    const position = slot % size;
    const column = position % layout.columns;
    const row = Math.floor(position / layout.columns);
    placements.push({
      sheet: Math.floor(slot / size),
      position,
      x: round(spacing.left + column * (layout.width + spacing.gapX)),
      y: round(spacing.top + row * (layout.height + spacing.gapY)),
    });
  }
  return { placements, sheets: count === 0 ? 0 : placements[count - 1]!.sheet + 1 };
}

export const MAX_COPIES = 500;

// Copies a product, as typed: a whole number from 1; a cleared field counts as 1.
export function clampCopies(copies: number | null): number {
  if (copies === null || !Number.isFinite(copies)) return 1;
  return Math.min(MAX_COPIES, Math.max(1, Math.floor(copies)));
}

// Each item `copies` times, in order: all of the first, then all of the next.
export function withCopies<T>(items: readonly T[], copies: number): T[] {
  return items.flatMap((item) => Array.from({ length: copies }, () => item));
}

import { describe, expect, it } from 'vitest';
import { chartLayout, creditShare, MOST_LABELS, niceStep, pointLabel } from './chart';
import type { ChartPoint, SalesChart } from './types';

const point = (start: string, fields: Partial<ChartPoint> = {}): ChartPoint => ({
  start,
  sales: 0,
  credit: 0,
  revenue: 0,
  profit: 0,
  returns: 0,
  damages: 0,
  ...fields,
});

describe('chartLayout', () => {
  it('puts revenue, profit and losses on one scale from a round top to the zero line', () => {
    const chart: SalesChart = {
      bucket: 'day',
      points: [
        point('2026-06-10', { revenue: 1800, profit: 400, returns: 100, damages: 50 }),
        point('2026-06-11'),
      ],
    };
    const layout = chartLayout(chart, 200, 100);
    expect(layout.ticks.map((t) => t.value)).toEqual([0, 500, 1000, 1500, 2000]);
    expect(layout.zero).toBe(100);
    const [first, empty] = layout.groups;
    expect(first!.revenue.height).toBeCloseTo(90);
    expect(first!.profit.height).toBeCloseTo(20);
    expect(first!.losses.height).toBeCloseTo(7.5);
    // Side by side within the point's slot, the empty point flat on the zero line.
    expect(first!.profit.x).toBeCloseTo(first!.revenue.x + first!.revenue.width);
    expect(empty!.revenue).toMatchObject({ y: 100, height: 0 });
    expect(empty!.revenue.x).toBeGreaterThanOrEqual(100);
  });

  it('draws a loss below the zero line', () => {
    const layout = chartLayout(
      { bucket: 'hour', points: [point('2026-06-10 09:00', { revenue: 100, profit: -60 })] },
      100,
      100,
    );
    expect(layout.ticks[0]!.value).toBeLessThan(0);
    const profit = layout.groups[0]!.profit;
    expect(profit.y).toBeCloseTo(layout.zero);
    expect(profit.y + profit.height).toBeGreaterThan(layout.zero);
  });

  it('labels at most a few points, evenly, and copes with no points', () => {
    const days = Array.from({ length: 31 }, (_, i) => point(`2026-01-${String(i + 1).padStart(2, '0')}`));
    const layout = chartLayout({ bucket: 'day', points: days }, 620, 100);
    expect(layout.labelled.length).toBeLessThanOrEqual(MOST_LABELS);
    expect(layout.labelled.slice(0, 2)).toEqual([0, 4]);
    expect(chartLayout({ bucket: 'day', points: [] }, 100, 100).groups).toEqual([]);
  });
});

it.each([
  ['2026-06-10 09:00', 'hour', '09h'],
  ['2026-06-10', 'day', '10/06'],
  ['2026-06', 'month', '06/2026'],
] as const)('pointLabel(%s, %s) is %s', (start, bucket, label) => {
  expect(pointLabel(start, bucket)).toBe(label);
});

it.each([
  [0, 1],
  [3, 1],
  [40, 10],
  [1800, 500],
  [7100, 2000],
])('niceStep(%d) is %d', (span, step) => {
  expect(niceStep(span)).toBe(step);
});

it('creditShare is the part of the sales made on credit', () => {
  expect(creditShare([point('a', { sales: 300, credit: 100 }), point('b', { sales: 100 })])).toBe(0.25);
  expect(creditShare([point('a')])).toBe(0);
});

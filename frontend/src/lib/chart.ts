// The statistics' chart as geometry: for each point a revenue bar, a profit bar (below
// the zero line when negative) and a bar of what returns and damages took, on one scale;
// a few labels along the bottom and the scale's round values up the side. Drawn by
// components/statistics/SalesChart.svelte as SVG.

import type { ChartPoint, SalesChart } from './types';

export interface Bar {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ChartGroup {
  point: ChartPoint;
  label: string;
  revenue: Bar;
  profit: Bar;
  losses: Bar;
}

export interface ChartLayout {
  groups: ChartGroup[];
  // The zero line's height, and the round values of the scale with their heights.
  zero: number;
  ticks: { value: number; y: number }[];
  // Which groups carry a label along the bottom: never so many that they run together.
  labelled: number[];
}

// The most labels the bottom axis carries.
export const MOST_LABELS = 8;

// A round step near a fifth of `span`: 1, 2 or 5 times a power of ten.
export function niceStep(span: number): number {
  if (!(span > 0)) return 1;
  const rough = span / 4;
  const power = 10 ** Math.floor(Math.log10(rough));
  const steps = [1, 2, 5, 10].map((m) => m * power);
  return steps.find((s) => s >= rough) ?? 10 * power;
}

// A point's place in time as the axis writes it: "14h", "10/06" or "06/2026".
export function pointLabel(start: string, bucket: SalesChart['bucket']): string {
  if (bucket === 'hour') return `${start.slice(11, 13)}h`;
  if (bucket === 'day') return `${start.slice(8, 10)}/${start.slice(5, 7)}`;
  return `${start.slice(5, 7)}/${start.slice(0, 4)}`;
}

export function chartLayout(chart: SalesChart, width: number, height: number): ChartLayout {
  const points = chart.points;
  const losses = (p: ChartPoint) => p.returns + p.damages;
  const top = Math.max(0, ...points.map((p) => Math.max(p.revenue, p.profit, losses(p))));
  const bottom = Math.min(0, ...points.map((p) => Math.min(p.revenue, p.profit)));
  const step = niceStep(top - bottom);
  const high = Math.max(step, Math.ceil(top / step) * step);
  const low = Math.floor(bottom / step) * step;
  const y = (value: number) => ((high - value) / (high - low)) * height;
  const zero = y(0);
  const slot = points.length > 0 ? width / points.length : width;
  const bar = Math.max(1, (slot * 0.8) / 3);
  const barOf = (index: number, nth: number, value: number): Bar => {
    const x = index * slot + slot * 0.1 + nth * bar;
    const to = y(value);
    return { x, y: Math.min(zero, to), width: bar, height: Math.abs(zero - to) };
  };

  const groups = points.map((point, i) => ({
    point,
    label: pointLabel(point.start, chart.bucket),
    revenue: barOf(i, 0, point.revenue),
    profit: barOf(i, 1, point.profit),
    losses: barOf(i, 2, losses(point)),
  }));
  const ticks: ChartLayout['ticks'] = [];
  for (let value = low; value <= high + step / 2; value += step) ticks.push({ value, y: y(value) });
  const every = Math.max(1, Math.ceil(points.length / MOST_LABELS));
  const labelled = groups.map((_, i) => i).filter((i) => i % every === 0);
  return { groups, zero, ticks, labelled };
}

// The part of the period's sales made on credit, from 0 to 1; 0 with no sales.
export function creditShare(points: readonly ChartPoint[]): number {
  const sales = points.reduce((sum, p) => sum + p.sales, 0);
  const credit = points.reduce((sum, p) => sum + p.credit, 0);
  return sales > 0 ? credit / sales : 0;
}

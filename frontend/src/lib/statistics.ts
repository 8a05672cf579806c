// What the statistics cards say: each row's kind, its item amounts, its total and its
// date, and the totals at the top.

import { formatMoney, toCentimes } from './format';
import type { MessageKey } from './messages';
import type { Sale, SaleItem } from './types';

export type Period = '24h' | '7d' | '1m' | 'custom';

export const periods: { period: Period; label: MessageKey }[] = [
  { period: '24h', label: 'period_24h' },
  { period: '7d', label: 'period_7d' },
  { period: '1m', label: 'period_1m' },
  { period: 'custom', label: 'period_custom' },
];

export type RowKind = 'damage' | 'return' | 'sale';

export function rowKind(row: Sale): RowKind {
  if (row.is_damage) return 'damage';
  if (row.is_return) return 'return';
  return 'sale';
}

// A line's worth as the backend's row gives it: returns and damages take money away and
// read with a minus.
export function itemAmount(kind: RowKind, item: SaleItem): string {
  const amount = formatMoney(Math.abs(item.amount ?? 0));
  return kind === 'sale' ? amount : `-${amount}`;
}

export interface RowTotal {
  label: 'loss' | 'refund' | 'total';
  text: string;
  error: boolean;
}

export function rowTotal(row: Sale): RowTotal {
  switch (rowKind(row)) {
    case 'damage':
      return { label: 'loss', text: `-${formatMoney(Math.abs(row.total_profit ?? 0))}`, error: true };
    case 'return':
      return { label: 'refund', text: `-${formatMoney(row.total_price ?? 0)}`, error: true };
    case 'sale':
      return { label: 'total', text: formatMoney(row.total_price ?? 0), error: false };
  }
}

// The backend's local time YYYY-MM-DD HH:MM:SS written as DD/MM/YYYY HH:MM.
export function cardDate(date: string | null | undefined): string {
  const parts = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})/.exec(date ?? '');
  if (!parts) return '';
  const [, year, month, day, hours, minutes] = parts;
  return `${day}/${month}/${year} ${hours}:${minutes}`;
}

export interface SummaryCard {
  label: 'sales' | 'revenue' | 'profit';
  value: string;
  className: string;
}

export function summaryCards(totals: {
  total_sales?: number;
  total_revenue?: number;
  total_profit?: number;
}): SummaryCard[] {
  const revenue = totals.total_revenue ?? 0;
  const profit = totals.total_profit ?? 0;
  return [
    { label: 'sales', value: String(totals.total_sales ?? 0), className: '' },
    {
      label: 'revenue',
      value: formatMoney(revenue),
      className: toCentimes(revenue) < 0 ? 'color-error' : '',
    },
    {
      label: 'profit',
      value: formatMoney(profit),
      className: toCentimes(profit) < 0 ? 'color-error' : 'text-success',
    },
  ];
}

// The days a custom period may span, as the backend takes them.
export const FIRST_DAY = '2000-01-01';
export const LAST_DAY = '2100-12-31';

// Why a custom period's dates cannot be asked for, if they cannot. An empty date is a
// field being typed or cleared, and leaves that side open.
export function customDatesFault(
  start: string,
  end: string,
): 'dates_out_of_range' | 'dates_end_before_start' | null {
  const outside = (day: string) => day !== '' && (day < FIRST_DAY || day > LAST_DAY);
  if (outside(start) || outside(end)) return 'dates_out_of_range';
  if (start !== '' && end !== '' && end < start) return 'dates_end_before_start';
  return null;
}

// Today's date in UTC, YYYY-MM-DD: the custom range's bounds are compared with the
// stored UTC times.
export function utcDate(now: Date): string {
  return now.toISOString().slice(0, 10);
}

export function utcToday(): string {
  return utcDate(new Date());
}

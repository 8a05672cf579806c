import { describe, expect, it } from 'vitest';
import {
  cardDate,
  customDatesFault,
  itemAmount,
  rowKind,
  rowTotal,
  summaryCards,
  utcDate,
} from './statistics';
import type { Sale, SaleItem } from './types';

function row(fields: Partial<Sale>): Sale {
  return {
    id: 1,
    date: '2025-03-07 09:05:41',
    items: null,
    total_price: 0,
    total_profit: 0,
    is_damage: false,
    reason: '',
    is_return: false,
    client_id: 0,
    client_name: '',
    ...fields,
  };
}

// A line as the backend's row gives it, worth `amount`.
const item = (quantity: number, cost: number, sell: number, amount: number): SaleItem => ({
  product_id: 1,
  name: 'x',
  quantity,
  cost_price: cost,
  sell_price: sell,
  amount,
});

describe('statistics cards', () => {
  it.each<[string, Sale, SaleItem, string, ReturnType<typeof rowTotal>]>([
    [
      'a damage of 2 costing 150',
      row({ is_damage: true, total_profit: -300 }),
      item(2, 150, 200, -300),
      '-300 DA',
      { label: 'loss', text: '-300 DA', error: true },
    ],
    [
      'a return of 1 sold at 80',
      row({ is_return: true, total_price: 80, total_profit: 20 }),
      item(1, 60, 80, -80),
      '-80 DA',
      { label: 'refund', text: '-80 DA', error: true },
    ],
    [
      'a sale of 0.5 kg at 999',
      row({ total_price: 499.5, total_profit: 50 }),
      item(0.5, 900, 999, 499.5),
      '499.50 DA',
      { label: 'total', text: '499.50 DA', error: false },
    ],
    [
      'a sale of 3 at 33.3',
      row({ total_price: 99.89999999999999 }),
      item(3, 30, 33.3, 99.9),
      '99.90 DA',
      { label: 'total', text: '99.90 DA', error: false },
    ],
  ])('%s', (_, sale, line, amount, total) => {
    expect(itemAmount(rowKind(sale), line)).toBe(amount);
    expect(rowTotal(sale)).toEqual(total);
  });

  it.each([
    ['2025-03-07 09:05:41', '07/03/2025 09:05'],
    ['2024-12-31 23:59:59', '31/12/2024 23:59'],
    ['', ''],
    [null, ''],
  ])('writes the date %j as %j', (date, expected) => {
    expect(cardDate(date)).toBe(expected);
  });

  it('gives today in UTC even where the local day differs', () => {
    expect(utcDate(new Date('2025-03-07T23:30:00-05:00'))).toBe('2025-03-08');
  });
});

describe('summary cards', () => {
  it.each([
    [
      { total_sales: 3, total_revenue: 1234.5, total_profit: 0 },
      [
        ['sales', '3', ''],
        ['revenue', '1234.50 DA', ''],
        ['profit', '0 DA', 'text-success'],
      ],
    ],
    [
      { total_sales: 0, total_revenue: -160, total_profit: -180.5 },
      [
        ['sales', '0', ''],
        ['revenue', '-160 DA', 'color-error'],
        ['profit', '-180.50 DA', 'color-error'],
      ],
    ],
    [
      {},
      [
        ['sales', '0', ''],
        ['revenue', '0 DA', ''],
        ['profit', '0 DA', 'text-success'],
      ],
    ],
  ])('%j', (totals, expected) => {
    expect(summaryCards(totals).map((c) => [c.label, c.value, c.className])).toEqual(expected);
  });
});

describe('custom dates', () => {
  it.each([
    ['2026-06-01', '2026-06-30', null],
    ['', '', null],
    ['2000-01-01', '2100-12-31', null],
    ['9999-12-30', '9999-12-31', 'dates_out_of_range'],
    ['1999-12-31', '2026-01-01', 'dates_out_of_range'],
    ['', '2101-01-01', 'dates_out_of_range'],
    ['2026-06-10', '2026-06-09', 'dates_end_before_start'],
  ] as const)('%s to %s: %s', (start, end, fault) => {
    expect(customDatesFault(start, end)).toBe(fault);
  });
});

// A day's close as the owner reads it, on screen and on paper: its figures in the order
// the money is counted, then the cash the drawer should hold.

import { formatMoney } from './format';
import type { MessageKey } from './messages';
import type { DayClose } from './types';

export interface DayCloseLine {
  label: MessageKey;
  // The label's {count}, for figures that add up several rows.
  count?: number;
  value: string;
}

export function dayCloseLines(close: DayClose): DayCloseLine[] {
  return [
    { label: 'day_close_sales', value: String(close.sales_count) },
    { label: 'revenue', value: formatMoney(close.revenue) },
    { label: 'profit', value: formatMoney(close.profit) },
    { label: 'day_close_cash_sales', value: formatMoney(close.cash_sales) },
    { label: 'day_close_debt_sales', value: formatMoney(close.debt_sales) },
    { label: 'day_close_debt_payments', value: formatMoney(close.debt_payments) },
    { label: 'day_close_returns', count: close.returns_count, value: formatMoney(close.returns_value) },
    { label: 'day_close_paid_back', value: formatMoney(close.returns_paid_back) },
    { label: 'day_close_damages', count: close.damages_count, value: formatMoney(close.damages_cost) },
  ];
}

// A day as the cards write their dates: DD/MM/YYYY.
export function dayText(day: string): string {
  const parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  return parts ? `${parts[3]}/${parts[2]}/${parts[1]}` : day;
}

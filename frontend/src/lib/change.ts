// The change to give: the cash the client handed over, typed at the till, less the total.

import { toCentimes } from './format';

// The cash typed, or null while the field holds no amount.
function cashAmount(cashText: string): number | null {
  const text = cashText.trim().replace(',', '.');
  if (text === '') return null;
  const cash = Number(text);
  return Number.isFinite(cash) && cash >= 0 ? cash : null;
}

// The change in centime-exact dinars (negative when cash is missing), or null while the
// field holds no amount.
export function changeToGive(cashText: string, total: number): number | null {
  const cash = cashAmount(cashText);
  return cash === null ? null : toCentimes(cash - total);
}

// Enter in the cash field finishes the sale unless the cash does not cover the total.
export function cashCovers(cashText: string, total: number): boolean {
  const change = changeToGive(cashText, total);
  return change === null || change >= 0;
}

// What a cash sale was paid with: the till keeps showing it after the sale and its receipt
// prints it.
export interface CashPaid {
  received: number;
  change: number;
}

// Null when no cash was typed, or too little: the cashier was then handed more than the
// till knows of.
export function cashPaid(cashText: string | null, total: number): CashPaid | null {
  const cash = cashText === null ? null : cashAmount(cashText);
  if (cash === null) return null;
  const change = toCentimes(cash - total);
  return change < 0 ? null : { received: toCentimes(cash), change };
}

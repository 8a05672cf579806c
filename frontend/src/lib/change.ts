// The change to give: the cash the client handed over, typed at the till, less the total.

import { toCentimes } from './format';

// The change in centime-exact dinars (negative when cash is missing), or null while the
// field holds no amount.
export function changeToGive(cashText: string, total: number): number | null {
  const text = cashText.trim().replace(',', '.');
  if (text === '') return null;
  const cash = Number(text);
  if (!Number.isFinite(cash) || cash < 0) return null;
  return toCentimes(cash - total);
}

// Enter in the cash field finishes the sale unless the cash does not cover the total.
export function cashCovers(cashText: string, total: number): boolean {
  const change = changeToGive(cashText, total);
  return change === null || change >= 0;
}

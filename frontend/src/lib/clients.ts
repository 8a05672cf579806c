// The clients view's rules: search, the payment check and the history's dates.

import type { Client } from './types';

// A balance is a sum of decimal amounts and carries float noise (99.6 can arrive as
// 99.60000000000001): amounts closer than half a centime count as equal.
export const CENTIME_TOLERANCE = 0.005;

export function filterClients(clients: readonly Client[], search: string): Client[] {
  if (search.trim() === '') return clients.slice();
  const needle = search.toLowerCase();
  return clients.filter((client) => (client.name ?? '').toLowerCase().includes(needle));
}

// A balance within half a centime of zero is settled.
export function owesMoney(balance: number): boolean {
  return balance >= CENTIME_TOLERANCE;
}

export type PaymentCheck = { kind: 'ignore' } | { kind: 'above_debt' } | { kind: 'pay'; amount: number };

// The amount field holds a number, or null while empty. Empty, unreadable, zero and
// negative amounts are ignored; an amount above the debt by half a centime or more is
// refused.
export function checkPayment(field: number | string | null | undefined, balance: number): PaymentCheck {
  const amount = typeof field === 'number' ? field : parseFloat(field ?? '');
  if (!Number.isFinite(amount) || amount <= 0) return { kind: 'ignore' };
  if (amount - balance >= CENTIME_TOLERANCE) return { kind: 'above_debt' };
  return { kind: 'pay', amount };
}

// The backend's local time YYYY-MM-DD HH:MM:SS, shown to the minute.
export function historyDate(date: string | null | undefined): string {
  return (date ?? '').slice(0, 16);
}

// Enter in the debt sale's client picker: a chosen client still shown confirms the
// sale; otherwise the only client shown is chosen.
export type PickerEnter = { kind: 'confirm' } | { kind: 'choose'; id: number } | { kind: 'none' };

export function pickerEnter(shown: readonly Client[], chosenId: number): PickerEnter {
  if (chosenId !== 0 && shown.some((c) => c.id === chosenId)) return { kind: 'confirm' };
  if (shown.length === 1) return { kind: 'choose', id: shown[0].id };
  return { kind: 'none' };
}

// The name the picker offers to create a client with: the typed search, unless it is
// blank or some client already has that name.
export function newClientName(clients: readonly Client[], search: string): string | null {
  const name = search.trim();
  if (name === '') return null;
  const lower = name.toLowerCase();
  return clients.some((c) => (c.name ?? '').trim().toLowerCase() === lower) ? null : name;
}

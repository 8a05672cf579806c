import { describe, expect, it } from 'vitest';
import {
  checkPayment,
  filterClients,
  historyDate,
  newClientName,
  owesMoney,
  pickerEnter,
  type PaymentCheck,
} from './clients';

const clients = [
  { id: 1, name: 'Ali', balance: 0 },
  { id: 2, name: 'Karim', balance: 0 },
  { id: 3, name: 'Khalil', balance: 0 },
  { id: 4, name: 'محمد علي', balance: 0 },
];

describe('client search', () => {
  it.each([
    ['', [1, 2, 3, 4]],
    ['  ', [1, 2, 3, 4]],
    ['ali', [1, 3]],
    ['ALI', [1, 3]],
    ['علي', [4]],
    [' ali', []],
    ['nobody', []],
  ])('%j shows %j in list order', (search, expected) => {
    expect(filterClients(clients, search).map((c) => c.id)).toEqual(expected);
  });
});

describe('payment check', () => {
  const pay = (amount: number): PaymentCheck => ({ kind: 'pay', amount });
  it.each<[number | string | null, number, PaymentCheck]>([
    [1234.5, 1234.5, pay(1234.5)],
    [100, 99.6, { kind: 'above_debt' }],
    [99.6, 99.6, pay(99.6)],
    [99.6, 99.60000000000001, pay(99.6)],
    [99.6, 99.59999999999999, pay(99.6)],
    [99.60000000000001, 99.6, pay(99.60000000000001)],
    [99.604, 99.6, pay(99.604)],
    [99.605, 99.6, { kind: 'above_debt' }],
    [50, 600, pay(50)],
    [0, 600, { kind: 'ignore' }],
    [-5, 600, { kind: 'ignore' }],
    [null, 600, { kind: 'ignore' }],
    ['', 600, { kind: 'ignore' }],
    ['abc', 600, { kind: 'ignore' }],
    ['12.5', 600, pay(12.5)],
    [Infinity, 600, { kind: 'ignore' }],
    [NaN, 600, { kind: 'ignore' }],
  ])('%j against a balance of %d', (field, balance, expected) => {
    expect(checkPayment(field, balance)).toEqual(expected);
  });

  it.each([
    [0, false],
    [-1.4210854715202004e-14, false],
    [1.4210854715202004e-14, false],
    [0.004, false],
    [0.005, true],
    [1, true],
    [-20, false],
  ])('a balance of %d is owed: %s', (balance, expected) => {
    expect(owesMoney(balance)).toBe(expected);
  });
});

describe('history dates', () => {
  it.each([
    ['2025-03-07 09:05:41', '2025-03-07 09:05'],
    ['', ''],
    [null, ''],
  ])('%j reads %j', (date, expected) => {
    expect(historyDate(date)).toBe(expected);
  });
});

describe('the debt sale client picker', () => {
  const of = (...ids: number[]) => clients.filter((c) => ids.includes(c.id));
  it.each([
    [of(1), 0, { kind: 'choose', id: 1 }],
    [of(1, 3), 0, { kind: 'none' }],
    [of(), 0, { kind: 'none' }],
    [of(1, 3), 3, { kind: 'confirm' }],
    [of(2), 2, { kind: 'confirm' }],
    [of(2), 1, { kind: 'choose', id: 2 }],
  ])('Enter with %j shown and %d chosen gives %j', (shown, chosen, expected) => {
    expect(pickerEnter(shown, chosen)).toEqual(expected);
  });

  it.each([
    ['', null],
    ['   ', null],
    ['ali', null],
    [' Karim ', null],
    ['Amine ', 'Amine'],
    ['Al', 'Al'],
  ])('%j offers to create %j', (search, expected) => {
    expect(newClientName(clients, search)).toBe(expected);
  });
});

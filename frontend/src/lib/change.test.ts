import { describe, expect, it } from 'vitest';
import { cashCovers, cashPaid, changeToGive } from './change';

describe('the change to give', () => {
  it.each([
    ['', 340, null],
    ['  ', 340, null],
    ['abc', 340, null],
    ['-5', 340, null],
    ['500', 340, 160],
    ['340', 340, 0],
    ['200', 340, -140],
    ['1000', 617.3, 382.7],
    ['620,5', 620.1000000000001, 0.4],
  ])('cash %j on a total of %d gives %j', (cash, total, expected) => {
    expect(changeToGive(cash, total)).toBe(expected);
  });

  it.each([
    ['', true],
    ['340', true],
    ['1000', true],
    ['339.99', false],
  ])('cash %j covers a total of 340: %s', (cash, covers) => {
    expect(cashCovers(cash, 340)).toBe(covers);
  });
});

describe('the cash a sale was paid with', () => {
  it.each([
    [null, 340, null],
    ['', 340, null],
    ['200', 340, null],
    ['500', 340, { received: 500, change: 160 }],
    ['1000', 669.75, { received: 1000, change: 330.25 }],
    ['620,5', 620.1000000000001, { received: 620.5, change: 0.4 }],
    ['340', 340, { received: 340, change: 0 }],
  ])('cash %j on a total of %d: %j', (cash, total, expected) => {
    expect(cashPaid(cash, total)).toEqual(expected);
  });
});

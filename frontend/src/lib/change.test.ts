import { describe, expect, it } from 'vitest';
import { cashCovers, changeToGive } from './change';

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

import { describe, expect, it } from 'vitest';
import { formatMoney, formatPrice, formatQuantity, roundHalfAway } from './format';

describe('formatting', () => {
  it.each([
    [2.5, 3],
    [-2.5, -3],
    [1234.5, 1235],
    [99.6, 100],
    [-0.4, -0],
    [0.49, 0],
  ])('rounds %d half away from zero to %d', (value, expected) => {
    expect(roundHalfAway(value)).toBe(expected);
  });

  it.each([
    [120, '120 DA'],
    [99.5, '99.50 DA'],
    [12.25, '12.25 DA'],
    [0, '0 DA'],
    [1234567.5, '1234567.50 DA'],
    // Finer than a centime: as typed, never another price.
    [12.345, '12.345 DA'],
  ])('writes the price %d as %s', (value, expected) => {
    expect(formatPrice(value)).toBe(expected);
  });

  it.each([
    [1540.1000000000001, '1540.10 DA'],
    [0.09999999999990905, '0.10 DA'],
    [1540, '1540 DA'],
    [220.25, '220.25 DA'],
    [465.5, '465.50 DA'],
    [835.75, '835.75 DA'],
    [1234.5, '1234.50 DA'],
    [99.60000000000001, '99.60 DA'],
    [0.004, '0 DA'],
    [-1.4210854715202004e-14, '0 DA'],
    [12.345, '12.35 DA'],
  ])('writes the sum of money %d as %s', (value, expected) => {
    expect(formatMoney(value)).toBe(expected);
  });

  it.each([
    [2, false, '2'],
    [0.5, true, '0.500 KG'],
    [1.25, false, '1.250'],
    [1234567, false, '1234567'],
  ])('writes the quantity %d (by weight: %s) as %s', (value, weighable, expected) => {
    expect(formatQuantity(value, weighable)).toBe(expected);
  });
});

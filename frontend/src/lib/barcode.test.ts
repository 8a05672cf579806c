import { describe, expect, it } from 'vitest';
import { digitsOfDigitRow, readBarcode } from './barcode';

// Which codes the till takes, and their check digits, are read from the cases the backend
// shares, in sharedRules.test.ts.
describe('readBarcode', () => {
  // The scanner's text is taken as it comes: the fields trim what is typed.
  it.each(['', ' 6130793011632', '6130793011632 '])('refuses %j as not digits', (text) => {
    expect(readBarcode(text)).toEqual({ fault: 'not_digits' });
  });
});

describe('digitsOfDigitRow', () => {
  it.each([
    ['-&"\'(&-çé(((é', '6134516925552'],
    ['&é"\'(-è_çà', '1234567890'],
    ['61300', '61300'],
    ['café', null],
    ['', ''],
  ])('%s', (text, digits) => {
    expect(digitsOfDigitRow(text)).toBe(digits);
  });
});

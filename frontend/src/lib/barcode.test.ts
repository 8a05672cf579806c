import { describe, expect, it } from 'vitest';
import { digitsOfDigitRow, hasRightCheckDigit, readBarcode } from './barcode';

describe('readBarcode', () => {
  it.each([
    ['6130000000001', { code: '6130000000001' }],
    ['2000000000000', { code: '2000000000000' }],
    ['036000291452', { code: '0036000291452' }],
    ['96385074', { code: '96385074' }],
    ['40170725', { code: '40170725' }],
    ['96385075', { fault: 'check_digit' }],
    ['12345', { fault: 'length' }],
    ['61300000000012', { fault: 'length' }],
    ['613000000000a', { fault: 'not_digits' }],
    ['hello', { fault: 'not_digits' }],
    ['٦١٣٠٧٩٣٠١١٦٣٢', { fault: 'not_digits' }],
    [' 6130793011632', { fault: 'not_digits' }],
    ['', { fault: 'not_digits' }],
  ])('%s', (text, reading) => {
    expect(readBarcode(text)).toEqual(reading);
  });
});

describe('hasRightCheckDigit', () => {
  it.each([
    ['4006381333931', true],
    ['4006381333932', false],
    ['036000291452', true],
    ['73513537', true],
    ['73513538', false],
  ])('%s', (code, right) => {
    expect(hasRightCheckDigit(code)).toBe(right);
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

// The rules the backend applies too, read from the tables in tests/cases that
// tests/shared_rules_test.cpp reads as well: a case changed there is changed for both
// sides. The tables' "cells" are a product file's texts, which only the backend reads.

import { describe, expect, it } from 'vitest';
import barcodes from '../../../tests/cases/barcodes.json';
import packs from '../../../tests/cases/packs.json';
import scaleLabels from '../../../tests/cases/scale_labels.json';
import { checkDigit, hasRightCheckDigit, readBarcode } from './barcode';
import { eanSymbol } from './ean';
import { inStoreCode } from './editor';
import { LARGEST_PACK, readPackQuantity } from './packs';
import { baseCodeOf, readLayoutsText, readScaleLabel, valueCheckDigit, type ScaleLayout } from './scaleLabel';

describe('check digits', () => {
  it.each(barcodes.check_digits)('of $body is $digit', ({ body, digit }) => {
    expect(checkDigit(body)).toBe(digit);
    expect(hasRightCheckDigit(body + digit)).toBe(true);
    expect(hasRightCheckDigit(body + ((digit + 1) % 10))).toBe(false);
  });
});

describe('codes the till takes', () => {
  it.each(barcodes.codes)('$text', (c) => {
    expect(readBarcode(c.text)).toEqual(c.code === undefined ? { fault: c.fault } : { code: c.code });
  });
});

describe('in-store codes', () => {
  // With their check digit, without which no scanner reads their labels.
  it.each(barcodes.in_store_codes)('from the clock $clock_ms', ({ clock_ms, code }) => {
    expect(inStoreCode(clock_ms)).toBe(code);
    expect(readBarcode(code)).toEqual({ code });
    expect(eanSymbol(code).symbol?.code).toBe(code);
  });
});

describe('scale labels', () => {
  const shop: ScaleLayout[] = scaleLabels.shop;

  // As the settings' text gives them, one a line with the price's decimals.
  it.each(scaleLabels.layouts)('layout $pattern, $price_decimals decimals', (c) => {
    const read = readLayoutsText(`${c.pattern} ${c.price_decimals}`);
    if (c.stored === undefined) {
      expect(read).toEqual({ layouts: [], faults: [{ line: 1, fault: c.fault }] });
    } else {
      expect(read).toEqual({
        layouts: [{ pattern: c.stored, price_decimals: c.price_decimals }],
        faults: [],
      });
    }
  });

  it.each(scaleLabels.labels)('label $code', (c) => {
    const reading = readScaleLabel(c.code, shop);
    if (c.item === undefined) {
      expect(reading).toBeNull();
      return;
    }
    expect(reading).toEqual({ kind: c.kind, value: c.value, baseCode: c.base_code });
    // The code the product carries for that item's labels.
    expect(baseCodeOf(shop[c.layout]!, c.item)).toEqual({ code: c.base_code });
  });

  it.each(scaleLabels.price_checks)('price check of $digits is $check', ({ digits, check }) => {
    expect(valueCheckDigit(digits)).toBe(check);
  });

  it.each(scaleLabels.items)('code of item "$item" for $pattern', (c) => {
    expect(baseCodeOf({ pattern: c.pattern, price_decimals: 0 }, c.item)).toEqual(
      c.code === undefined ? { fault: c.fault } : { code: c.code },
    );
  });
});

describe('pack quantities', () => {
  it('go up to the same largest count', () => {
    expect(LARGEST_PACK).toBe(packs.largest);
  });

  it.each(packs.quantities)('"$text" is $quantity', ({ text, quantity }) => {
    expect(readPackQuantity(text)).toBe(quantity);
  });
});

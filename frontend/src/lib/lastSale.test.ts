import { describe, expect, it } from 'vitest';
import { UNDO_OFFER_MS, undoable, type FinishedSale } from './lastSale';

describe('undoable', () => {
  const sale: FinishedSale = { saleId: 'a', total: 80, clientId: 0, at: 1_000_000 };
  it.each([
    ['no sale yet', null, sale.at, false],
    ['just sold', sale, sale.at, true],
    ['a moment before the offer ends', sale, sale.at + UNDO_OFFER_MS - 1, true],
    ['once the offer ended', sale, sale.at + UNDO_OFFER_MS, false],
    // A clock put back must not keep the offer open for longer than it says.
    ['a clock put back', sale, sale.at - 1, false],
  ])('%s', (_name, last, now, expected) => {
    expect(undoable(last, now)).toBe(expected);
  });
});

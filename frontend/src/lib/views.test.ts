import { expect, it } from 'vitest';
import { nextView } from './views';

it.each([
  ['cart', false, 'stock'],
  ['statistics', false, 'cart'],
  ['cart', true, 'statistics'],
  ['clients', true, 'stock'],
] as const)('from %s (backwards: %s) goes to %s', (from, backwards, to) => {
  expect(nextView(from, backwards)).toBe(to);
});

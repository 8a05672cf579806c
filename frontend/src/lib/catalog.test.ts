import { describe, expect, it } from 'vitest';
import { withFreshProducts, withoutProducts } from './catalog';
import type { Product } from './types';

const p = (id: number, name = `P${id}`) => ({ id, name }) as Product;
const names = (products: Product[]) => products.map((x) => `${x.id}:${x.name}`).join(' ');

describe('withFreshProducts', () => {
  it.each([
    [
      'replaces and adds in id order',
      [p(1), p(3), p(5)],
      [p(3, 'new'), p(4), p(9)],
      '1:P1 3:new 4:P4 5:P5 9:P9',
    ],
    ['into an empty catalogue', [], [p(2), p(7)], '2:P2 7:P7'],
    ['with nothing fresh', [p(1), p(2)], [], '1:P1 2:P2'],
    ['every product fresh', [p(1), p(2)], [p(1, 'a'), p(2, 'b')], '1:a 2:b'],
    ['fresh ones before the first', [p(5)], [p(1), p(2)], '1:P1 2:P2 5:P5'],
  ])('%s', (_name, catalog, fresh, expected) => {
    expect(names(withFreshProducts(catalog, fresh))).toBe(expected);
  });
});

describe('withoutProducts', () => {
  it.each([
    ['keeps the others in order', [p(1), p(2), p(3), p(4)], [3, 1], '2:P2 4:P4'],
    ['passes over ids it does not hold', [p(1), p(2)], [9], '1:P1 2:P2'],
    ['every one', [p(1), p(2)], [1, 2], ''],
  ])('%s', (_name, catalog, ids, expected) => {
    expect(names(withoutProducts(catalog, ids))).toBe(expected);
  });
});

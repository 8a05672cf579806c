import { describe, expect, it } from 'vitest';
import * as cart from './cart';
import { formatMoney, formatQuantity } from './format';
import type { Product } from './types';

function product(id: number, fields: Partial<Product> = {}): Product {
  return {
    id,
    name: `P${id}`,
    cost_price: 10,
    sell_price: 100,
    barcodes: [],
    track_stock: false,
    stock_qty: 0,
    in_quick_sell: false,
    is_weighable: false,
    sort_order: 0,
    ...fields,
  };
}

describe('adding', () => {
  it('joins repeated pieces into one line at the top', () => {
    let lines = cart.addPiece([], product(1));
    lines = cart.addPiece(lines, product(2));
    lines = cart.addPiece(lines, product(1));
    lines = cart.addPiece(lines, product(1));
    expect(lines.map((l) => [l.id, l.quantity])).toEqual([
      [1, 3],
      [2, 1],
    ]);
  });

  it.each([
    [false, 0.75],
    [true, 0.25],
  ])('weights add up, or replace (replace: %s)', (replace, expected) => {
    const kiwi = product(3, { is_weighable: true });
    let lines = cart.addWeight([], kiwi, 0.5, false);
    lines = cart.addWeight(cart.addPiece(lines, product(1)), kiwi, 0.25, replace);
    expect(lines[0]).toMatchObject({ id: 3, quantity: expected });
  });

  it('numbers custom lines and gives the newest number back on removal', () => {
    let state = { lines: [] as cart.CartLine[], counter: 0 };
    const add = () => {
      const r = cart.addCustom(state.lines, state.counter, 'Custom Product', 150);
      state = { lines: r.lines, counter: r.counter };
    };
    add();
    add();
    expect(state.lines.map((l) => l.name)).toEqual(['Custom Product #2', 'Custom Product #1']);
    state = cart.removeLine(state.lines, state.counter, '-2');
    add();
    expect(state.lines[0].name).toBe('Custom Product #2');
    state = cart.removeLine(state.lines, state.counter, '-1');
    add();
    expect(state.lines[0]).toMatchObject({
      id: -3,
      name: 'Custom Product #3',
      sell_price: 150,
      cost_price: 0,
    });
  });
});

describe('shown lines', () => {
  it('take name, prices and weighing from the catalogue copy as it is now', () => {
    const lines = cart.addPiece([], product(1, { name: 'Old', sell_price: 5 }));
    const index = cart.indexCatalog([product(1, { name: 'New', sell_price: 7, is_weighable: true })]);
    expect(cart.showLines(lines, index)[0]).toMatchObject({ name: 'New', sell_price: 7, is_weighable: true });
    expect(cart.showLines(lines, cart.indexCatalog([]))[0]).toMatchObject({ name: 'Old', sell_price: 5 });
  });

  // Each line to the centime, then their sum: the backend's rule (src/app/sales.cpp).
  it.each([
    [[[220.25, 1]], ['220.25 DA'], '220.25 DA'],
    [[[465.5, 1]], ['465.50 DA'], '465.50 DA'],
    [[[100, 0.333]], ['33.30 DA'], '33.30 DA'],
    [
      [
        [33.3, 1],
        [10.4, 1],
      ],
      ['33.30 DA', '10.40 DA'],
      '43.70 DA',
    ],
    [
      [
        [0.1, 1],
        [0.2, 1],
      ],
      ['0.10 DA', '0.20 DA'],
      '0.30 DA',
    ],
    // A gram at 333.33 DA/kg is 0.33 DA, and three such lines 0.99 DA, not 1 DA.
    [
      [
        [333.33, 0.001],
        [333.33, 0.001],
        [333.33, 0.001],
      ],
      ['0.33 DA', '0.33 DA', '0.33 DA'],
      '0.99 DA',
    ],
    [[[0, 3]], ['0 DA'], '0 DA'],
  ])('lines of %j read %j, their total %s', (pairs, amounts, text) => {
    const shown = pairs.map(([sell_price, quantity], i) =>
      cart.showLine({ id: i + 1, quantity, name: 'x', cost_price: 0, sell_price }, cart.indexCatalog([])),
    );
    expect(shown.map((l) => formatMoney(cart.lineAmount(l)))).toEqual(amounts);
    expect(formatMoney(cart.total(shown))).toBe(text);
  });

  it.each([
    [3, false, '3'],
    [0.75, true, '0.750 KG'],
    [1, true, '1 KG'],
    [2.5, false, '2.500'],
  ])('quantity %d (weighable %s) reads %s', (q, w, text) => expect(formatQuantity(q, w)).toBe(text));
});

describe('quantities', () => {
  it.each([
    [1, -1, false, 1],
    [3, 1, false, 4],
    [0.5, -1, true, 0.001],
    [0.5, 1, true, 1.5],
  ] as const)('%d stepped by %d (weighable %s) gives %d', (q, d, w, expected) =>
    expect(cart.stepQuantity(q, d, w)).toBe(expected),
  );

  it.each([
    ['2.7', 2],
    ['0', 1],
    ['-5', 1],
    ['', 1],
    ['abc', 1],
    ['0.4', 1],
    ['12', 12],
  ])('set-quantity field %j gives %d', (text, q) => expect(cart.wholeQuantity(text)).toBe(q));

  it.each([
    ['3', false, 3],
    ['2.5', false, 2],
    ['2.5', true, 2.5],
    ['0', false, null],
    ['0.5', false, 1],
    ['1234567', false, 1234567],
  ])('a fast %s then Enter (weighable %s) gives %j', (text, w, q) => {
    expect(cart.isQuantityText(text)).toBe(true);
    expect(cart.quantityFromScan(text, w)).toBe(q);
  });

  it.each(['12345678', '1.', '.5', '1a', ''])('%j is no quantity', (text) =>
    expect(cart.isQuantityText(text)).toBe(false),
  );

  it('takes damages and sales off a line and drops a line left at nothing', () => {
    const lines = cart.addWeight([], product(1, { is_weighable: true }), 0.75, false);
    expect(cart.reduceLine(lines, '1', 0.25)[0].quantity).toBeCloseTo(0.5);
    expect(cart.reduceLine(lines, '1', 0.75)).toEqual([]);
    expect(cart.reduceLine(lines, '1', 3)).toEqual([]);
  });
});

describe('weight dialog', () => {
  it.each([
    ['60', 120, '500'],
    ['', 120, ''],
    ['60', 0, ''],
    ['0', 0, ''],
  ])('price %j at %d DA/kg gives %j grams', (price, sell, grams) =>
    expect(cart.gramsForPrice(price, sell)).toBe(grams),
  );

  it.each([
    ['333', 120, '39.96'],
    ['', 120, ''],
    ['500', 0, '0.00'],
  ])('%j grams at %d DA/kg cost %j', (grams, sell, price) =>
    expect(cart.priceForGrams(grams, sell)).toBe(price),
  );

  it.each([
    ['500', 0.5],
    ['0', null],
    ['', null],
    ['-5', null],
  ])('confirming %j grams gives %j kg', (grams, kg) => expect(cart.kilogramsFromGrams(grams)).toBe(kg));

  it.each([
    ['0', null],
    ['', null],
    ['-5', null],
    ['150', 150],
    ['12.5', 12.5],
  ])('custom price %j gives %j', (text, price) => expect(cart.positivePrice(text)).toBe(price));
});

describe('selling', () => {
  const tracked = product(1, { track_stock: true, stock_qty: 2 });
  const index = cart.indexCatalog([tracked, product(2)]);

  it('adds up the lines of one product against its stock', () => {
    const meat = product(3, { name: 'Meat', track_stock: true, stock_qty: 0.8, sell_price: 1400 });
    const labels = cart.addPriceLabel(cart.addPriceLabel([], meat, 700), meat, 560);
    const meatIndex = cart.indexCatalog([meat]);
    expect(cart.shortLines(cart.showLines(labels.slice(1), meatIndex), meatIndex)).toEqual([]);
    expect(cart.shortLines(cart.showLines(labels, meatIndex), meatIndex).map((l) => l.key)).toEqual([
      'label-2',
      'label-1',
    ]);
  });

  it.each([
    [2, []],
    [3, ['P1']],
  ])('a tracked line of %d against a stock of 2 is short: %j', (quantity, names) => {
    const shown = cart.showLines(
      [
        { id: 1, quantity, name: 'P1', cost_price: 10, sell_price: 100 },
        { id: 2, quantity: 99, name: 'P2', cost_price: 10, sell_price: 100 },
        { id: -1, quantity: 99, isCustom: true, name: 'C #1', cost_price: 0, sell_price: 5 },
      ],
      index,
    );
    expect(cart.shortLines(shown, index).map((l) => l.name)).toEqual(names);
  });

  it('keeps what was added while the sale was on its way, with custom numbers above it', () => {
    const shown = cart.showLines(cart.addCustom(cart.addPiece([], product(1)), 0, 'C', 5).lines, index);
    const sent = cart.toSaleItems(shown);
    expect(sent.map((s) => s.product_id)).toEqual([-1, 1]);
    expect(cart.soldProductIds([...sent, { product_id: 7 }, { product_id: 1 }])).toEqual([1, 7]);
    let now = cart.addPiece(cart.addPiece([], product(1)), product(1));
    now = cart.addCustom(now, 1, 'C', 5).lines;
    now = [...now, { id: -1, quantity: 1, isCustom: true, name: 'C #1', cost_price: 0, sell_price: 5 }];
    const after = cart.afterSale(now, shown);
    expect(after.lines.map((l) => [l.id, l.quantity])).toEqual([
      [-2, 1],
      [1, 1],
    ]);
    expect(after.counter).toBe(2);
    expect(cart.afterSale(cart.addPiece([], product(1)), shown)).toEqual({ lines: [], counter: 0 });
  });
});

describe('price labels', () => {
  const lamb = product(1, { name: 'Lamb', sell_price: 1400, cost_price: 900, is_weighable: true });
  const parsley = product(2, { name: 'Parsley', sell_price: 290, is_weighable: true });

  // Labels of 523.50, 999.00 and 8.70 DA: three lines at their printed prices, not one
  // merged line of 1.087 kg at 1522 DA.
  it('are a line each at the printed price, and the sale adds up to their sum', () => {
    let lines = cart.addPriceLabel([], lamb, 523.5);
    lines = cart.addPriceLabel(lines, parsley, 8.7);
    lines = cart.addPriceLabel(lines, lamb, 999);
    const shown = cart.showLines(lines, cart.indexCatalog([lamb, parsley]));
    expect(
      shown.map((l) => [l.key, l.name, formatQuantity(l.quantity, true), formatMoney(cart.lineAmount(l))]),
    ).toEqual([
      ['label-3', 'Lamb', '0.714 KG', '999 DA'],
      ['label-2', 'Parsley', '0.030 KG', '8.70 DA'],
      ['label-1', 'Lamb', '0.374 KG', '523.50 DA'],
    ]);
    expect(cart.total(shown)).toBe(1531.2);
    // What is sent is what the backend records each line's amount from.
    expect(cart.total(cart.toSaleItems(shown))).toBe(1531.2);
    expect(cart.toSaleItems(shown).map((i) => [i.product_id, i.sell_price])).toEqual([
      [1, 1400],
      [2, 290],
      [1, 1400],
    ]);
  });

  it('keep their price when the catalogue changes, and their quantity against + and -', () => {
    const lines = cart.addPiece(cart.addPriceLabel([], lamb, 523.5), lamb);
    const dearer = cart.indexCatalog([{ ...lamb, sell_price: 1600 }]);
    const [piece, label] = cart.showLines(cart.setQuantity(lines, 'label-1', 5), dearer);
    expect([piece.key, piece.sell_price, piece.byLabel]).toEqual(['1', 1600, false]);
    expect([label.key, cart.lineAmount(label), label.byLabel]).toEqual(['label-1', 523.5, true]);
    expect(cart.addPiece(lines, lamb).map((l) => [cart.lineKey(l), l.quantity])).toEqual([
      ['1', 2],
      ['label-1', label.quantity],
    ]);
  });

  it('sell a product without a price as one piece at the label’s price', () => {
    const [line] = cart.showLines(cart.addPriceLabel([], { ...lamb, sell_price: 0 }, 120.456), new Map());
    expect([line.quantity, line.sell_price, cart.lineAmount(line)]).toEqual([1, 120.46, 120.46]);
  });

  it('go whole or stay whole, and all go with their product', () => {
    let lines = cart.addPriceLabel(cart.addPriceLabel([], lamb, 523.5), lamb, 999);
    lines = cart.addCustom(cart.addPiece(lines, lamb), 0, 'C', 5).lines;
    const keys = (l: cart.CartLine[]) => l.map(cart.lineKey);
    expect(keys(cart.reduceLine(lines, 'label-2', 0.5))).toEqual(['-1', '1', 'label-2', 'label-1']);
    expect(keys(cart.reduceLine(lines, 'label-2', lines[2]!.quantity))).toEqual(['-1', '1', 'label-1']);
    expect(keys(cart.removeLine(lines, 1, 'label-1').lines)).toEqual(['-1', '1', 'label-2']);
    expect(keys(cart.removeProduct(lines, 1))).toEqual(['-1']);
    // A label scanned while the sale was on its way stays, numbered above the others.
    const sold = cart.showLines(lines, new Map());
    const after = cart.afterSale(cart.addPriceLabel(lines, lamb, 10), sold);
    expect(keys(after.lines)).toEqual(['label-3']);
  });
});

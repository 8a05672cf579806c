import { describe, expect, it } from 'vitest';
import { runPieces } from './receiptCanvas';
import {
  dayCloseReceipt,
  localStamp,
  saleReceipt,
  STATEMENT_ENTRIES,
  statementReceipt,
  type Receipt,
  type SaleReceiptInput,
} from './receipt';

// The blocks as plain lines, the isolate marks taken off, for comparing at a glance.
function lines(receipt: Receipt): string[] {
  const plain = (text: string) => text.replace(/[\u2066\u2069]/g, '');
  return receipt.blocks.map((b) => {
    switch (b.kind) {
      case 'title':
        return `# ${b.text}`;
      case 'centre':
        return `${b.strong ? '* ' : ''}${b.text}`;
      case 'pair':
        return `${plain(b.start)} | ${plain(b.end)}`;
      case 'item':
        return `${b.name}: ${plain(b.detail)} = ${plain(b.amount)}`;
      case 'total':
        return `TOTAL ${b.label} | ${plain(b.amount)}`;
      case 'rule':
        return '---';
    }
  });
}

const shop = {
  header: ['Épicerie Nour', '12 rue Didouche Mourad, Alger', ''],
  footer: ['Merci de votre visite'],
};
const milk = { product_id: 1, name: 'Lait Candia 1L', quantity: 2, cost_price: 60, sell_price: 80 };
const lentils = { product_id: 2, name: 'Lentilles', quantity: 0.75, cost_price: 300, sell_price: 420.5 };

describe('saleReceipt', () => {
  const cases: {
    name: string;
    sale: SaleReceiptInput;
    lang: string;
    shop?: typeof shop;
    expected: string[];
  }[] = [
    {
      name: 'a cash sale in English, with the shop lines',
      sale: { number: 41, date: '2025-03-09 08:05:59', items: [milk] },
      lang: 'en',
      expected: [
        '# Épicerie Nour',
        '12 rue Didouche Mourad, Alger',
        '---',
        'Sale No. 41 | 09/03/2025 08:05',
        '---',
        'Lait Candia 1L: 2 × 80 DA = 160 DA',
        '---',
        'TOTAL Total | 160 DA',
        '---',
        'Merci de votre visite',
      ],
    },
    {
      // A weight reads with its three decimals and KG; prices and amounts with centimes
      // keep them, as recorded.
      name: 'a weighed line and a whole-kilogram weight, in French, without shop lines',
      sale: {
        number: 7,
        date: '2025-12-31 23:59:00',
        items: [lentils, { ...milk, name: 'Sucre', quantity: 1, sell_price: 95, weighable: true }],
      },
      lang: 'fr',
      shop: { header: [], footer: [] },
      expected: [
        'Vente n° 7 | 31/12/2025 23:59',
        '---',
        // Rung up first, printed first: the sale's lines come newest first.
        'Sucre: 1 KG × 95 DA = 95 DA',
        'Lentilles: 0.750 KG × 420.50 DA = 315.38 DA',
        '---',
        'TOTAL Total | 410.38 DA',
      ],
    },
    {
      name: 'a debt sale in Arabic, with the balance after it',
      sale: {
        number: 1203,
        date: '2025-06-01 17:30:00',
        items: [milk],
        client: { name: 'كريم', balance: 1540.1 },
      },
      lang: 'ar',
      expected: [
        '# Épicerie Nour',
        '12 rue Didouche Mourad, Alger',
        '---',
        'بيع رقم 1203 | 01/06/2025 17:30',
        '---',
        'Lait Candia 1L: 2 × 80 DA = 160 DA',
        '---',
        'TOTAL الإجمالي | 160 DA',
        'الزبون | كريم',
        'الرصيد الجديد | 1540.10 DA',
        '---',
        'Merci de votre visite',
      ],
    },
    {
      name: 'a reprint of a debt sale: marked as a copy, the balance of then unknown',
      sale: { number: 9, date: '2025-06-01 17:30:00', items: [milk], client: { name: 'Karim' }, copy: true },
      lang: 'fr',
      shop: { header: ['Nour'], footer: [] },
      expected: [
        '# Nour',
        '---',
        'Vente n° 9 | 01/06/2025 17:30',
        '* Duplicata',
        '---',
        'Lait Candia 1L: 2 × 80 DA = 160 DA',
        '---',
        'TOTAL Total | 160 DA',
        'Client | Karim',
      ],
    },
  ];

  // Each printed amount is the recorded one to the centime: a line's amount as the backend
  // counts it, their sum as its total, whatever float noise the products leave.
  const label = (quantity: number, sell_price: number, name = 'Lamb') => ({
    product_id: 3,
    name,
    quantity,
    cost_price: 900,
    sell_price,
    weighable: true,
  });
  cases.push(
    {
      name: 'amounts with centimes, with the cash handed over and the change',
      sale: {
        number: 8,
        date: '2025-06-01 10:30:00',
        items: [
          { ...milk, name: 'Miel', quantity: 1, sell_price: 465.5 },
          { ...milk, name: 'Dattes', quantity: 1, sell_price: 220.25 },
        ],
        paid: { received: 1000, change: 314.25 },
      },
      lang: 'en',
      shop: { header: [], footer: [] },
      expected: [
        'Sale No. 8 | 01/06/2025 10:30',
        '---',
        'Dattes: 1 × 220.25 DA = 220.25 DA',
        'Miel: 1 × 465.50 DA = 465.50 DA',
        '---',
        'TOTAL Total | 685.75 DA',
        'Cash received | 1000 DA',
        'Change | 314.25 DA',
      ],
    },
    {
      // The weights the cart works back from labels of 523.50, 8.70 and 999 DA.
      name: 'price labels at their printed prices, in French',
      sale: {
        number: 9,
        date: '2025-06-01 10:30:00',
        items: [label(0.71357, 1400), label(0.03, 290, 'Persil'), label(0.37393, 1400)],
      },
      lang: 'fr',
      shop: { header: [], footer: [] },
      expected: [
        'Vente n° 9 | 01/06/2025 10:30',
        '---',
        'Lamb: 0.374 KG × 1400 DA = 523.50 DA',
        'Persil: 0.030 KG × 290 DA = 8.70 DA',
        'Lamb: 0.714 KG × 1400 DA = 999 DA',
        '---',
        'TOTAL Total | 1531.20 DA',
      ],
    },
    {
      name: 'a reprint prints the total recorded; a debt sale no cash',
      sale: {
        number: 10,
        date: '2025-06-01 10:30:00',
        items: [{ ...milk, quantity: 3, sell_price: 33.3 }],
        total: 99.89999999999999,
        client: { name: 'Karim' },
        paid: { received: 100, change: 0.1 },
      },
      lang: 'en',
      shop: { header: [], footer: [] },
      expected: [
        'Sale No. 10 | 01/06/2025 10:30',
        '---',
        'Lait Candia 1L: 3 × 33.30 DA = 99.90 DA',
        '---',
        'TOTAL Total | 99.90 DA',
        'Client | Karim',
      ],
    },
  );

  it.each(cases)('$name', ({ sale, lang, expected, ...rest }) => {
    expect(lines(saleReceipt(sale, rest.shop ?? shop, lang))).toEqual(expected);
  });

  it('writes right to left in Arabic only, and keeps amounts and dates in their own order', () => {
    const sale = { number: 1, date: '2025-01-02 03:04:05', items: [milk] };
    expect(saleReceipt(sale, shop, 'ar').rtl).toBe(true);
    expect(saleReceipt(sale, shop, 'fr').rtl).toBe(false);
    const item = saleReceipt(sale, shop, 'ar').blocks.find((b) => b.kind === 'item');
    expect(item).toMatchObject({ detail: '\u20662 × 80 DA\u2069', amount: '\u2066160 DA\u2069' });
  });
});

describe('statementReceipt', () => {
  it('lists sales with their lines, returns and payments, then the balance due', () => {
    const history = [
      { id: 3, date: '2025-05-02 10:00:00', type: 'payment' as const, amount: 100, items: null },
      {
        id: 2,
        date: '2025-05-01 09:00:00',
        type: 'return' as const,
        amount: 80,
        items: [{ ...milk, quantity: 1 }],
      },
      { id: 1, date: '2025-04-30 18:00:00', type: 'sale' as const, amount: 160, items: [milk] },
    ];
    const receipt = statementReceipt({ name: 'Karim' }, history, 0.1, '2025-05-03 12:00:00', shop, 'en');
    expect(lines(receipt)).toEqual([
      '# Épicerie Nour',
      '12 rue Didouche Mourad, Alger',
      '---',
      '* Account statement',
      'Client | Karim',
      ' | 03/05/2025 12:00',
      '---',
      'Payment 02/05/2025 10:00 | -100 DA',
      'Returned Items 01/05/2025 09:00 | -80 DA',
      'Lait Candia 1L: 1 × 80 DA = 80 DA',
      'Sale 30/04/2025 18:00 | 160 DA',
      'Lait Candia 1L: 2 × 80 DA = 160 DA',
      '---',
      'TOTAL Balance due | 0.10 DA',
      '---',
      'Merci de votre visite',
    ]);
  });
});

describe('dayCloseReceipt', () => {
  const close = {
    day: '2026-06-10',
    sales_count: 12,
    revenue: 4210.5,
    profit: 980.25,
    cash_sales: 3900,
    debt_sales: 470.5,
    debt_payments: 300,
    returns_count: 2,
    returns_value: 160,
    returns_paid_back: 80,
    damages_count: 1,
    damages_cost: 60,
    drawer: 4120,
  };

  it('lists the day’s figures, centimes kept where there are some, then the drawer', () => {
    expect(lines(dayCloseReceipt(close, '2026-06-10 21:05:00', shop, 'en'))).toEqual([
      '# Épicerie Nour',
      '12 rue Didouche Mourad, Alger',
      '---',
      '* Day close',
      'Day | 10/06/2026',
      ' | 10/06/2026 21:05',
      '---',
      'Sales | 12',
      'Revenue | 4210.50 DA',
      'Profit | 980.25 DA',
      'Cash sales | 3900 DA',
      'Sales on credit | 470.50 DA',
      'Debt payments received | 300 DA',
      'Returns (2) | 160 DA',
      'Returns paid back in cash | 80 DA',
      'Damages at cost (1) | 60 DA',
      '---',
      'TOTAL Cash in the drawer | 4120 DA',
      '---',
      'Merci de votre visite',
    ]);
  });

  it('writes Arabic right to left with each amount in its own isolate', () => {
    const receipt = dayCloseReceipt(close, '2026-06-10 21:05:00', shop, 'ar');
    expect(receipt.rtl).toBe(true);
    expect(receipt.blocks).toContainEqual({
      kind: 'total',
      label: 'النقد في الدرج',
      amount: '\u20664120 DA\u2069',
    });
    expect(receipt.blocks).toContainEqual({
      kind: 'pair',
      start: 'المرتجعات (2)',
      end: '\u2066160 DA\u2069',
    });
  });
});

it('a long statement keeps the latest entries and says how many it leaves out', () => {
  const history = Array.from({ length: STATEMENT_ENTRIES + 3 }, (_, i) => ({
    id: i,
    date: '2025-05-02 10:00:00',
    type: 'payment' as const,
    amount: i + 1,
    items: null,
  }));
  const shown = lines(statementReceipt({ name: 'Karim' }, history, 0, '2025-05-03 12:00:00', shop, 'fr'));
  expect(shown.filter((l) => l.startsWith('Paiement'))).toHaveLength(STATEMENT_ENTRIES);
  expect(shown).toContain('Paiement 02/05/2025 10:00 | -100 DA');
  expect(shown).toContain('… et 3 opérations plus anciennes');
});

it('localStamp writes the local time as the backend writes its dates', () => {
  expect(localStamp(new Date(2025, 0, 5, 7, 3, 9).getTime())).toBe('2025-01-05 07:03:09');
});

describe('runPieces', () => {
  it.each([
    ['Total', [{ text: 'Total', ltr: false }]],
    ['\u206665 DA\u2069', [{ text: '65 DA', ltr: true }]],
    [
      '\u20661\u2069 × \u206665 DA\u2069',
      [
        { text: '1', ltr: true },
        { text: ' × ', ltr: false },
        { text: '65 DA', ltr: true },
      ],
    ],
    [
      'بيع رقم \u20661\u2069',
      [
        { text: 'بيع رقم ', ltr: false },
        { text: '1', ltr: true },
      ],
    ],
  ])('splits %j at its isolated pieces', (text, pieces) => {
    expect(runPieces(text)).toEqual(pieces);
  });
});

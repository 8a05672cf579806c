// What a receipt says, as blocks of text for the drawing in receiptCanvas: a sale's
// receipt, a client's statement and the test receipt. Amounts read as on screen.

import { lineAmount, total } from './cart';
import type { CashPaid } from './change';
import { formatMoney, formatQuantity, isolated } from './format';
import { translate } from './i18n';
import type { TextKey } from './messages';
import { dayCloseLines, dayText } from './dayClose';
import { cardDate } from './statistics';
import type { ClientHistoryItem, DayClose, SaleItem } from './types';

export type ReceiptBlock =
  // The shop's name: centred, larger.
  | { kind: 'title'; text: string }
  | { kind: 'centre'; text: string; strong?: boolean }
  // A label at the start of the line and its value at the end.
  | { kind: 'pair'; start: string; end: string }
  // A sold line: its name (wrapped as long as it is), then quantity × price and amount.
  | { kind: 'item'; name: string; detail: string; amount: string }
  | { kind: 'total'; label: string; amount: string }
  | { kind: 'rule' };

// Amounts, dates and quantities go in isolates (format's `isolated`), so that an Arabic
// line keeps each of them in its own left-to-right order. Every amount is money to the
// centime, as recorded: a line's quantity × price to the centime, and their sum.
export interface Receipt {
  rtl: boolean;
  blocks: ReceiptBlock[];
}

// The shop's own lines, from the printer settings.
export interface ReceiptShop {
  header: string[];
  footer: string[];
}

// A sold line; weighable when known (a reprint's lines do not say, and a fraction of a
// unit is then taken for a weight).
export type ReceiptItem = SaleItem & { weighable?: boolean };

export interface SaleReceiptInput {
  // The stored sale's id.
  number: number;
  // Local time, as the backend writes it: YYYY-MM-DD HH:MM:SS.
  date: string;
  items: readonly ReceiptItem[];
  // A debt sale's client; the balance after the sale when known.
  client?: { name: string; balance?: number } | null;
  // A reprint says so, so that it is not taken for a second sale.
  copy?: boolean;
  // The total as the backend recorded it, when known; the lines' sum otherwise, which
  // the backend records in the same way.
  total?: number;
  // A cash sale's cash handed over and change given, when the cashier typed the cash.
  paid?: CashPaid | null;
}

// A moment in the page's local time, written as the backend writes its dates.
export function localStamp(ms: number): string {
  const at = new Date(ms);
  const two = (n: number) => String(n).padStart(2, '0');
  return (
    `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())} ` +
    `${two(at.getHours())}:${two(at.getMinutes())}:${two(at.getSeconds())}`
  );
}

function texts(lang: string) {
  return (key: TextKey, params?: Record<string, string | number>) => translate(lang, key, params);
}

function header(shop: ReceiptShop): ReceiptBlock[] {
  const lines = shop.header.filter((l) => l.trim() !== '');
  if (lines.length === 0) return [];
  const [name, ...rest] = lines;
  return [
    { kind: 'title', text: name! },
    ...rest.map((text): ReceiptBlock => ({ kind: 'centre', text })),
    { kind: 'rule' },
  ];
}

function footer(shop: ReceiptShop): ReceiptBlock[] {
  const lines = shop.footer.filter((l) => l.trim() !== '');
  if (lines.length === 0) return [];
  return [{ kind: 'rule' }, ...lines.map((text): ReceiptBlock => ({ kind: 'centre', text }))];
}

function itemBlock(item: ReceiptItem): ReceiptBlock {
  const weighed = item.weighable ?? !Number.isInteger(item.quantity);
  const quantity = formatQuantity(item.quantity, weighed);
  return {
    kind: 'item',
    name: item.name,
    detail: isolated(`${quantity} × ${formatMoney(item.sell_price)}`),
    amount: isolated(formatMoney(lineAmount(item))),
  };
}

export function saleReceipt(sale: SaleReceiptInput, shop: ReceiptShop, lang: string): Receipt {
  const t = texts(lang);
  const blocks: ReceiptBlock[] = [
    ...header(shop),
    {
      kind: 'pair',
      start: t('receipt_sale_number', { number: sale.number }),
      end: isolated(cardDate(sale.date)),
    },
  ];
  if (sale.copy) blocks.push({ kind: 'centre', text: t('receipt_copy'), strong: true });
  // The cart and the stored sale list the newest line first; paper reads as it was rung up.
  blocks.push({ kind: 'rule' }, ...[...sale.items].reverse().map(itemBlock), { kind: 'rule' });
  const amount = sale.total ?? total(sale.items);
  blocks.push({ kind: 'total', label: t('total'), amount: isolated(formatMoney(amount)) });
  if (sale.paid && !sale.client) {
    blocks.push(
      { kind: 'pair', start: t('cash_received'), end: isolated(formatMoney(sale.paid.received)) },
      { kind: 'pair', start: t('change_to_give'), end: isolated(formatMoney(sale.paid.change)) },
    );
  }
  if (sale.client) {
    blocks.push({ kind: 'pair', start: t('receipt_client'), end: sale.client.name });
    if (sale.client.balance !== undefined) {
      blocks.push({
        kind: 'pair',
        start: t('receipt_new_balance'),
        end: isolated(formatMoney(sale.client.balance)),
      });
    }
  }
  blocks.push(...footer(shop));
  return { rtl: lang === 'ar', blocks };
}

function historyBlocks(entry: ClientHistoryItem, t: ReturnType<typeof texts>): ReceiptBlock[] {
  const date = isolated(cardDate(entry.date));
  if (entry.type === 'payment') {
    return [
      { kind: 'pair', start: `${t('payment')} ${date}`, end: isolated(`-${formatMoney(entry.amount)}`) },
    ];
  }
  const label = entry.type === 'sale' ? t('sale') : t('return_transaction');
  const sign = entry.type === 'sale' ? '' : '-';
  return [
    { kind: 'pair', start: `${label} ${date}`, end: isolated(`${sign}${formatMoney(entry.amount)}`) },
    ...(entry.items ?? []).map(itemBlock),
  ];
}

// The printer takes receipts up to 16000 dots tall: a statement shows the latest
// entries, newest first, which keeps it well within.
export const STATEMENT_ENTRIES = 100;

// A client's account: the sales, returns and payments as the clients view lists them
// (newest first), then what the client owes.
export function statementReceipt(
  client: { name: string },
  history: readonly ClientHistoryItem[],
  balance: number,
  date: string,
  shop: ReceiptShop,
  lang: string,
): Receipt {
  const t = texts(lang);
  const blocks: ReceiptBlock[] = [
    ...header(shop),
    { kind: 'centre', text: t('receipt_statement'), strong: true },
    { kind: 'pair', start: t('receipt_client'), end: client.name },
    { kind: 'pair', start: '', end: isolated(cardDate(date)) },
    { kind: 'rule' },
  ];
  for (const entry of history.slice(0, STATEMENT_ENTRIES)) blocks.push(...historyBlocks(entry, t));
  const earlier = history.length - STATEMENT_ENTRIES;
  if (earlier > 0) blocks.push({ kind: 'centre', text: t('receipt_earlier', { count: earlier }) });
  blocks.push(
    { kind: 'rule' },
    { kind: 'total', label: t('receipt_balance_due'), amount: isolated(formatMoney(balance)) },
  );
  blocks.push(...footer(shop));
  return { rtl: lang === 'ar', blocks };
}

// A day's close: its figures, then the cash the drawer should hold. `date` is when it
// was printed, so that a close printed before the day ended says so.
export function dayCloseReceipt(close: DayClose, date: string, shop: ReceiptShop, lang: string): Receipt {
  const t = texts(lang);
  const blocks: ReceiptBlock[] = [
    ...header(shop),
    { kind: 'centre', text: t('day_close'), strong: true },
    { kind: 'pair', start: t('day_close_day'), end: isolated(dayText(close.day)) },
    { kind: 'pair', start: '', end: isolated(cardDate(date)) },
    { kind: 'rule' },
  ];
  for (const line of dayCloseLines(close)) {
    blocks.push({
      kind: 'pair',
      start: t(line.label, { count: line.count ?? 0 }),
      end: isolated(line.value),
    });
  }
  blocks.push(
    { kind: 'rule' },
    { kind: 'total', label: t('day_close_drawer'), amount: isolated(formatMoney(close.drawer)) },
    ...footer(shop),
  );
  return { rtl: lang === 'ar', blocks };
}

// The settings' test: the shop's lines, the paper's width, and text in all three scripts.
export function testReceipt(width: number, date: string, shop: ReceiptShop, lang: string): Receipt {
  const t = texts(lang);
  return {
    rtl: lang === 'ar',
    blocks: [
      ...header(shop),
      { kind: 'centre', text: t('receipt_test'), strong: true },
      { kind: 'pair', start: t('paper_width'), end: isolated(t('receipt_dots', { dots: width })) },
      { kind: 'pair', start: '', end: isolated(cardDate(date)) },
      { kind: 'rule' },
      { kind: 'centre', text: 'العربية · Français · English 0123456789' },
      ...footer(shop),
    ],
  };
}

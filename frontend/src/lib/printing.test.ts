import { describe, expect, it } from 'vitest';
import {
  afterSale,
  DEFAULT_PRINTER_SETTINGS,
  fromForm,
  PrintQueue,
  toForm,
  type PrintReceipts,
} from './printing';

describe('afterSale', () => {
  it.each([
    // mode, open_drawer, debt → receipt, drawer
    ['always', true, false, 'print', 'with_receipt'],
    ['always', true, true, 'print', 'none'],
    ['always', false, false, 'print', 'none'],
    ['ask', true, false, 'offer', 'alone'],
    ['ask', false, true, 'offer', 'none'],
    ['off', true, false, 'none', 'alone'],
    ['off', true, true, 'none', 'none'],
    ['off', false, false, 'none', 'none'],
  ] as const)('%s, drawer %s, debt %s: receipt %s, drawer %s', (mode, drawer, debt, receipt, pulse) => {
    const settings = {
      ...DEFAULT_PRINTER_SETTINGS,
      print_receipts: mode as PrintReceipts,
      open_drawer: drawer,
    };
    expect(afterSale(settings, debt)).toEqual({ receipt, drawer: pulse });
  });
});

describe('the settings form', () => {
  it('gives back the settings it was made from', () => {
    const settings = {
      receipt_printer: '/dev/usb/lp0',
      receipt_width: 512,
      print_receipts: 'ask' as const,
      open_drawer: true,
      receipt_header: ['Épicerie Nour', 'RC 16/00-1234567'],
      receipt_footer: ['شكرا لزيارتكم'],
    };
    expect(toForm(settings)).toMatchObject({ paper: 'other', dots: '512' });
    expect(fromForm(toForm(settings))).toEqual(settings);
    expect(toForm({ ...settings, receipt_width: 384 }).paper).toBe('384');
  });

  it('takes the lines as typed, without blank ones, and a width that is no number as 0', () => {
    const form = toForm(DEFAULT_PRINTER_SETTINGS);
    const settings = fromForm({
      ...form,
      printer: '  EPSON TM-T20 ',
      paper: 'other',
      dots: 'wide',
      header: '  Nour \r\n\n 05 55 12 34 56\n',
      footer: '\n',
    });
    expect(settings).toMatchObject({
      receipt_printer: 'EPSON TM-T20',
      receipt_width: 0,
      receipt_header: ['Nour', '05 55 12 34 56'],
      receipt_footer: [],
    });
    expect(fromForm({ ...form, paper: '384', dots: '999' }).receipt_width).toBe(384);
  });
});

describe('PrintQueue', () => {
  it('runs one job at a time in the order asked, past failures, never in the caller’s turn', async () => {
    const queue = new PrintQueue();
    const events: string[] = [];
    let release!: () => void;
    let started!: () => void;
    const firstStarted = new Promise<void>((r) => (started = r));
    const first = queue.add(async () => {
      events.push('first starts');
      started();
      await new Promise<void>((r) => (release = r));
      events.push('first ends');
      throw new Error('paper out');
    });
    const second = queue.add(async () => {
      events.push('second');
    });
    events.push('caller goes on');
    await firstStarted;
    // The second waits for the first however long it takes.
    await new Promise((r) => setTimeout(r));
    expect(events).toEqual(['caller goes on', 'first starts']);
    release();
    await expect(first).rejects.toThrow('paper out');
    await second;
    expect(events).toEqual(['caller goes on', 'first starts', 'first ends', 'second']);
  });
});

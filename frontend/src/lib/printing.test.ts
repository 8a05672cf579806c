import { describe, expect, it } from 'vitest';
import {
  afterSale,
  DEFAULT_PRINTER_SETTINGS,
  fromForm,
  PrintQueue,
  toForm,
  type PrintFailure,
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
  const failedReceipt = () => ({ message: 'print_failed', action: 'print_again' }) as const;

  it('runs one print at a time in the order asked, past failures, never in the caller’s turn', async () => {
    const failures: PrintFailure[] = [];
    const queue = new PrintQueue((failure) => failures.push(failure));
    const events: string[] = [];
    let release!: () => void;
    let started!: () => void;
    const firstStarted = new Promise<void>((r) => (started = r));
    const first = queue.add({
      parts: [
        async () => {
          events.push('first starts');
          started();
          await new Promise<void>((r) => (release = r));
          events.push('first ends');
          throw new Error('paper out');
        },
      ],
      failed: failedReceipt,
    });
    const second = queue.add({ parts: [async () => events.push('second')], failed: failedReceipt });
    events.push('caller goes on');
    await firstStarted;
    // The second waits for the first however long it takes.
    await new Promise((r) => setTimeout(r));
    expect(events).toEqual(['caller goes on', 'first starts']);
    release();
    expect(await first).toBe(false);
    expect(await second).toBe(true);
    expect(events).toEqual(['caller goes on', 'first starts', 'first ends', 'second']);
    expect(failures).toEqual([
      {
        message: 'print_failed',
        action: 'print_again',
        reason: { text: 'paper out', code: '', params: {} },
        retry: expect.any(Function),
      },
    ]);
  });

  it('stops a run of labels at the one that fails; its retry goes on from it, behind what was queued meanwhile', async () => {
    const failures: PrintFailure[] = [];
    const queue = new PrintQueue((failure) => failures.push(failure));
    const paper: string[] = [];
    let jammed = true;
    const sent = (name: string) => async () => {
      if (name === 'label 2' && jammed) throw new Error('cover open');
      paper.push(name);
    };
    const run = queue.add({
      parts: ['label 1', 'label 2', 'label 3'].map(sent),
      failed: (left) => ({ message: 'labels_print_failed', params: { count: left }, action: 'print_again' }),
    });
    const receipt = queue.add({ parts: [sent('receipt')], failed: failedReceipt });
    expect(await run).toBe(false);
    expect(await receipt).toBe(true);
    expect(paper).toEqual(['label 1', 'receipt']);
    expect(failures).toMatchObject([
      {
        message: 'labels_print_failed',
        params: { count: 2 },
        action: 'print_again',
        reason: { text: 'cover open', code: '', params: {} },
      },
    ]);

    jammed = false;
    const sale = queue.add({ parts: [sent('sale')], failed: failedReceipt });
    failures[0]!.retry();
    await sale;
    const drawer = queue.add({ parts: [sent('drawer')], failed: failedReceipt });
    await drawer;
    expect(paper).toEqual(['label 1', 'receipt', 'sale', 'label 2', 'label 3', 'drawer']);
    expect(failures).toHaveLength(1);
  });
});

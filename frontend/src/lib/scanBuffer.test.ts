import { describe, expect, it } from 'vitest';
import { ScanBuffer } from './scanBuffer';
import { TestClock } from './testClock';

// Types `text` one character every `gap` ms by the full rule; the first one after `lead`.
function type(buffer: ScanBuffer, clock: TestClock, text: string, gap: number, lead = gap) {
  let first = true;
  for (const char of text) {
    clock.advance(first ? lead : gap);
    first = false;
    buffer.collectFull(char, clock.time);
  }
}

describe('scan buffer', () => {
  it('holds a scanner run at 10 ms a key until Enter', () => {
    const clock = new TestClock();
    const buffer = new ScanBuffer(clock);
    type(buffer, clock, '6130793011632', 10);
    clock.advance(10);
    expect(buffer.take()).toBe('6130793011632');
  });

  it('never holds more than one character typed by hand at 200 ms a key, and is empty by Enter', () => {
    const clock = new TestClock();
    const buffer = new ScanBuffer(clock);
    for (const char of 'abc') {
      clock.advance(200);
      buffer.collectFull(char, clock.time);
      expect(buffer.text).toBe(char);
    }
    clock.advance(200);
    expect(buffer.take()).toBe('');
  });

  it('empties itself 100 ms after the last character, not before', () => {
    const clock = new TestClock();
    const buffer = new ScanBuffer(clock);
    type(buffer, clock, '12', 10);
    clock.advance(99);
    expect(buffer.text).toBe('12');
    clock.advance(1);
    expect(buffer.text).toBe('');
  });

  it('drops the slow start before a burst', () => {
    const clock = new TestClock();
    const buffer = new ScanBuffer(clock);
    buffer.collectFull('9', clock.time);
    clock.advance(90);
    buffer.collectFull('8', clock.time);
    // A slow digit keeps the digits before it; the burst that follows trims them.
    clock.advance(99);
    buffer.collectFull('7', clock.time);
    expect(buffer.text).toBe('987');
    type(buffer, clock, '6130793011632', 10, 160);
    expect(buffer.take()).toBe('6130793011632');
  });

  it('starts afresh on a slow character that is not a digit after digits', () => {
    const clock = new TestClock();
    const buffer = new ScanBuffer(clock);
    buffer.collectFull('1', clock.time);
    clock.advance(99);
    buffer.collectFull('2', clock.time);
    clock.advance(99);
    buffer.collectFull('x', clock.time);
    expect(buffer.text).toBe('12x');
    buffer.empty();
    buffer.collectFull('1', clock.time);
    clock.advance(101);
    buffer.collectFull('x', clock.time);
    expect(buffer.text).toBe('x');
  });

  it('collects by the simple rule without trimming', () => {
    const clock = new TestClock();
    const buffer = new ScanBuffer(clock);
    buffer.collectSimple('1', clock.time);
    clock.advance(101);
    buffer.collectSimple('2', clock.time);
    expect(buffer.text).toBe('2');
    clock.advance(10);
    buffer.collectSimple('3', clock.time);
    expect(buffer.take()).toBe('23');
  });

  it('runs a held key as a command unless another key follows within 50 ms', () => {
    const clock = new TestClock();
    const buffer = new ScanBuffer(clock);
    let steps = 0;
    buffer.collectFull('6', clock.time);
    buffer.hold(() => steps++);
    clock.advance(49);
    buffer.release();
    clock.advance(100);
    expect(steps).toBe(0);
    buffer.collectFull('6', clock.time);
    buffer.hold(() => steps++);
    clock.advance(50);
    expect(steps).toBe(1);
    expect(buffer.text).toBe('');
  });
});

describe('a scan in a text field', () => {
  // What Enter takes after `typed`: a person's text then a run `gap` ms a key.
  function burstAfter(typed: string, run: string, gap: number, enterAfter = gap): string | null {
    const clock = new TestClock();
    const buffer = new ScanBuffer(clock);
    type(buffer, clock, typed, 180);
    type(buffer, clock, run, gap, 300);
    clock.advance(enterAfter);
    return buffer.takeBurst(clock.time);
  }

  it.each([
    ['', '6130793011632', 10, '6130793011632'],
    ['lait', '96385074', 5, '96385074'],
    ['', '6130793011632', 60, '6130793011632'],
    ['', '6130793011632', 150, null],
    ['', '12345', 10, null],
    ['', 'aaaaaaaa', 30, null],
    ['', 'te6130793011632', 60, '6130793011632'],
    ['', '6130793011632x', 10, null],
  ])('after %j, %j at %d ms a key gives %j', (typed, run, gap, code) => {
    expect(burstAfter(typed, run, gap)).toBe(code);
  });

  it('is no scan when Enter comes long after the run', () => {
    expect(burstAfter('', '6130793011632', 10, 300)).toBeNull();
  });
});

import { describe, expect, it } from 'vitest';
import { OneAtATime } from './oneAtATime';

function pending() {
  let finish!: (value: string) => void;
  let fail!: (error: Error) => void;
  const promise = new Promise<string>((resolve, reject) => {
    finish = resolve;
    fail = reject;
  });
  return { promise, finish, fail };
}

describe('OneAtATime', () => {
  it('drops a request while one runs, and takes the next once it has ended', async () => {
    const guard = new OneAtATime();
    const first = pending();
    const running = guard.run(() => first.promise);
    expect(guard.busy).toBe(true);
    let secondRan = false;
    expect(
      await guard.run(async () => {
        secondRan = true;
        return 'second';
      }),
    ).toBeUndefined();
    expect(secondRan).toBe(false);
    first.finish('first');
    expect(await running).toBe('first');
    expect(guard.busy).toBe(false);
    expect(await guard.run(async () => 'third')).toBe('third');
  });

  it('is free again after a failed run', async () => {
    const guard = new OneAtATime();
    const call = pending();
    const running = guard.run(() => call.promise);
    call.fail(new Error('refused'));
    await expect(running).rejects.toThrow('refused');
    expect(guard.busy).toBe(false);
  });
});

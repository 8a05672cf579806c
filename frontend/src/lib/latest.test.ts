import { describe, expect, it } from 'vitest';
import { LatestOnly } from './latest';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function recorder() {
  const log: string[] = [];
  const loader = new LatestOnly<string>({
    loading: (on) => log.push(on ? 'loading' : 'loaded'),
    result: (value) => log.push(`show ${value}`),
    failure: (error) => log.push(`fail ${error}`),
  });
  return { log, loader };
}

describe('latest answer only', () => {
  it('shows the latest request when an earlier answer arrives last', async () => {
    const { log, loader } = recorder();
    const day = deferred<string>();
    const month = deferred<string>();
    const first = loader.load(() => day.promise);
    const second = loader.load(() => month.promise);
    month.resolve('1m');
    await second;
    expect(log).toEqual(['loading', 'loading', 'show 1m', 'loaded']);
    day.resolve('24h');
    await first;
    expect(log).toEqual(['loading', 'loading', 'show 1m', 'loaded']);
  });

  it('keeps loading until the latest answer arrives', async () => {
    const { log, loader } = recorder();
    const day = deferred<string>();
    const month = deferred<string>();
    const first = loader.load(() => day.promise);
    const second = loader.load(() => month.promise);
    day.resolve('24h');
    await first;
    expect(log).toEqual(['loading', 'loading']);
    month.resolve('1m');
    await second;
    expect(log).toEqual(['loading', 'loading', 'show 1m', 'loaded']);
  });

  it('reports only the latest failure and ends the loading with it', async () => {
    const { log, loader } = recorder();
    const early = deferred<string>();
    const late = deferred<string>();
    const first = loader.load(() => early.promise);
    const second = loader.load(() => late.promise);
    early.reject('stale');
    late.reject('locked');
    await Promise.all([first, second]);
    expect(log).toEqual(['loading', 'loading', 'fail locked', 'loaded']);
  });
});

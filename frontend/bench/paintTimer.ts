import type { Page } from '@playwright/test';

// Times, inside the page, from a user's action (the first of `events` since the last
// time taken) to the first frame painted once `ready` holds after a change under
// `watched`: a timer queued from the next animation frame runs once that frame is on
// screen. `ready` is an expression evaluated in the page. Each time joins
// window.benchMarks.
export async function installTimer(
  page: Page,
  watched: string,
  ready: string,
  events: readonly string[] = ['keydown', 'click'],
): Promise<void> {
  await page.evaluate(
    ([watchedSelector, readyExpression, startEvents]) => {
      const w = window as unknown as { benchStart: number | null; benchMarks: number[] };
      w.benchStart = null;
      w.benchMarks = [];
      const isReady = new Function(`return (${readyExpression})`) as () => boolean;
      const start = () => (w.benchStart ??= performance.now());
      for (const event of startEvents) window.addEventListener(event, start, true);
      let pending = false;
      new MutationObserver(() => {
        if (w.benchStart === null || pending || !isReady()) return;
        pending = true;
        requestAnimationFrame(() =>
          setTimeout(() => {
            w.benchMarks.push(performance.now() - (w.benchStart ?? 0));
            w.benchStart = null;
            pending = false;
          }, 0),
        );
      }).observe(document.querySelector(watchedSelector)!, {
        childList: true,
        subtree: true,
        characterData: true,
        attributes: true,
      });
    },
    [watched, ready, events] as const,
  );
}

// Runs an action and waits for the time it takes; returns that time. The time starts at
// the action's own event: one left by earlier steps that painted nothing ready (choosing
// an empty period first, say) is forgotten.
export async function timed(page: Page, action: () => Promise<void>): Promise<number> {
  const before = await page.evaluate(() => {
    const w = window as unknown as { benchStart: number | null; benchMarks: number[] };
    w.benchStart = null;
    return w.benchMarks.length;
  });
  await action();
  const handle = await page.waitForFunction(
    (n) => (window as unknown as { benchMarks: number[] }).benchMarks[n],
    before,
    { timeout: 120_000 },
  );
  return (await handle.jsonValue()) as number;
}

export const marks = (page: Page) =>
  page.evaluate(() => (window as unknown as { benchMarks: number[] }).benchMarks);

import { expect, test } from '@playwright/test';
import { operationArity } from '../src/lib/api';
import { call } from './till';

// The page's list of operations is the backend's table: the same names, and the same
// number of arguments for each (a call with one argument too many is refused by name
// and count before any work is done; "takes 2 or 3 arguments" counts as 3, the most the
// page sends).
test("the page's operations are the backend's, with the same arguments", async ({ page }) => {
  await page.goto('/');
  const bound = await page.evaluate(() => Object.keys(window.go.main.App));
  expect(bound.sort()).toEqual(Object.keys(operationArity).sort());

  const counts: Record<string, number> = {};
  for (const name of bound) {
    const extra = new Array<null>(operationArity[name as keyof typeof operationArity] + 1).fill(null);
    const refusal = await call(page, name, ...extra).then(
      () => 'accepted',
      (e: unknown) => String(e),
    );
    const taken = /takes (?:\d+ or )?(\d+) argument/.exec(refusal);
    counts[name] = taken ? Number(taken[1]) : -1;
  }
  expect(counts).toEqual(operationArity);
});

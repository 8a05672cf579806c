import { expect, test } from '@playwright/test';

test('bridge errors reject with the plain error text', async ({ page }) => {
  await page.goto('/');
  const rejection = await page.evaluate(() =>
    (window.go.main.App as unknown as Record<string, (...a: unknown[]) => Promise<unknown>>)
      .GetVersion(1)
      .then(
        () => 'resolved',
        (e: unknown) => e,
      ),
  );
  expect(rejection).toBe('GetVersion takes 0 arguments, got 1');
});

test('the bridge refuses calls without the token or from another origin', async ({ request }) => {
  const token = process.env.TALLYFORGE_TOKEN!;
  const call = (headers: Record<string, string>) => request.post('bridge/GetVersion', { data: [], headers });
  expect((await call({})).status()).toBe(403);
  expect((await call({ 'X-Tallyforge-Token': 'wrong' })).status()).toBe(403);
  expect((await call({ 'X-Tallyforge-Token': token, Origin: 'http://evil.example' })).status()).toBe(403);
  // A page that reached the server under another name (DNS rebinding) is refused too.
  expect((await call({ 'X-Tallyforge-Token': token, Host: 'evil.example' })).status()).toBe(403);
  const ok = await call({ 'X-Tallyforge-Token': token });
  expect(ok.status()).toBe(200);
  expect(await ok.json()).toEqual({ ok: true, value: 'v1.5' });
  const unknown = await request.post('bridge/Nope', { data: [], headers: { 'X-Tallyforge-Token': token } });
  expect(unknown.status()).toBe(404);
});

import { expect, test, type Page } from '@playwright/test';
import { untilStill } from './store';

// What the user sees where it is drawn: lists that are cut off, rows that wrap, a
// missing blur or a wrong font pass a click test but not these.

const languages = ['ar', 'fr', 'en'] as const;
const laptop = { width: 1366, height: 768 };
const desktop = { width: 1920, height: 1080 };

async function startIn(page: Page, lang: string, size = laptop) {
  await page.setViewportSize(size);
  await page.goto('/');
  await page.evaluate((l) => localStorage.setItem('lang', l), lang);
  await page.reload();
}

async function openSettings(page: Page) {
  await page.keyboard.press('Control+Comma');
  await expect(page.locator('.settings-modal')).toBeVisible();
  await untilStill(page.locator('.settings-modal'));
}

// Whether each element is what a click at its centre would hit.
const hitAtCentre = (page: Page, selector: string) =>
  page.evaluate(
    (s) =>
      [...document.querySelectorAll(s)].map((el) => {
        const r = el.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return hit !== null && el.contains(hit);
      }),
    selector,
  );

for (const lang of languages) {
  test(`the whole language list is visible and on top where it is drawn, ${lang}`, async ({ page }) => {
    for (const size of [laptop, desktop]) {
      await startIn(page, lang, size);
      await openSettings(page);
      await page.locator('.btn-lang-dropdown').click();
      await expect(page.locator('.lang-dropdown-item')).toHaveCount(3);
      await page.waitForTimeout(200); // the list's entry animation
      expect(await hitAtCentre(page, '.lang-dropdown-item'), `${lang} ${size.width}`).toEqual([
        true,
        true,
        true,
      ]);
      expect(await page.locator('.settings-scroll').evaluate((el) => el.scrollTop)).toBe(0);
    }
  });
}

for (const lang of languages) {
  test(`the shortcuts list fits at 1366 × 768, one line a row, ${lang}`, async ({ page }) => {
    await startIn(page, lang);
    await openSettings(page);
    await page.locator('.settings-modal .btn-secondary.full-width').click();
    const fit = await page.locator('.shortcuts-list').evaluate((list) => {
      const rows = [...list.querySelectorAll('tr')].map((r) => r.getBoundingClientRect().height);
      return {
        overflow: list.scrollHeight - list.clientHeight,
        rows: rows.length,
        tallest: Math.max(...rows),
        shortest: Math.min(...rows),
      };
    });
    expect(fit.overflow, lang).toBe(0);
    expect(fit.rows).toBe(18);
    // Rows differ by sub-pixel rounding at most; a wrapped meaning adds a whole line.
    expect(fit.tallest - fit.shortest, lang).toBeLessThan(1);
    expect(await hitAtCentre(page, '.shortcuts-table tr'), lang).toEqual(Array(18).fill(true));
  });
}

// A blurred backdrop is drawn again at every blink of a field's caret and keeps the web
// process busy for as long as a dialog is open: dialogs dim the page instead.
test('dialogs dim the page behind them, without a blur', async ({ page }) => {
  await startIn(page, 'en');
  await openSettings(page);
  const style = await page.locator('.modal-overlay').evaluate((el) => ({
    filter: getComputedStyle(el).backdropFilter,
    background: getComputedStyle(el).backgroundColor,
  }));
  expect(style.filter).toBe('none');
  expect(style.background).toMatch(/^rgba\(\d+, \d+, \d+, 0\.[1-9]\d*\)$/);
});

// WebKitGTK scales a stroke-width attribute wrongly under zoom; a style does not.
test('icon strokes are sized by style, not by attribute', async ({ page }) => {
  await startIn(page, 'en');
  await openSettings(page);
  const icons = await page.locator('.settings-modal svg').evaluateAll((svgs) =>
    svgs.map((svg) => ({
      attribute: svg.getAttribute('stroke-width'),
      style: getComputedStyle(svg).strokeWidth,
    })),
  );
  expect(icons.length).toBeGreaterThan(2);
  for (const icon of icons) {
    expect(icon.attribute).toBeNull();
    expect(['2px', '3px']).toContain(icon.style);
  }
});

// The fonts the engine really drew with, as Chromium reports them.
async function fontsOf(page: Page, selector: string): Promise<string[]> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const { root } = await cdp.send('DOM.getDocument');
  const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
  const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
  await cdp.detach();
  return fonts.map((f) => f.familyName);
}

test('Arabic uses the Arabic interface font, Latin Inter, keys JetBrains Mono', async ({ page }) => {
  await startIn(page, 'ar');
  await openSettings(page);
  await page.locator('.settings-modal .btn-secondary.full-width').click();
  // A face may carry its weight in its name (JetBrains Mono SemiBold).
  expect(await fontsOf(page, '.settings-modal .modal-title')).toEqual([
    expect.stringMatching(/^Noto Sans Arabic UI/),
  ]);
  expect(await fontsOf(page, '.shortcut-key')).toEqual([expect.stringMatching(/^JetBrains Mono/)]);
  await startIn(page, 'en');
  await openSettings(page);
  expect(await fontsOf(page, '.settings-modal .modal-title')).toEqual([expect.stringMatching(/^Inter/)]);
});

test('Ctrl with the physical digit keys switches views on a French keyboard', async ({ page }) => {
  await startIn(page, 'fr');
  const view = page.locator('main.main-view');
  const cdp = await page.context().newCDPSession(page);
  const ctrl = 2;
  for (const [key, digit, expected] of [
    ['é', 2, 'stock'],
    ['"', 3, 'clients'],
    ["'", 4, 'statistics'],
    ['&', 1, 'cart'],
  ] as const) {
    const event = { modifiers: ctrl, key, code: `Digit${digit}`, windowsVirtualKeyCode: 48 + digit };
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...event });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
    await expect(view).toHaveAttribute('data-view', expected);
  }
});

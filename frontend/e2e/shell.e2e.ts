import { expect, test, type Page } from '@playwright/test';
import { join } from 'node:path';
import { openPage, screenshots, untilStill } from './store';

async function openSettings(page: Page) {
  await page.getByRole('button', { name: 'Expand application menu sidebar' }).click();
  await page.getByRole('button', { name: 'Open settings' }).click();
  await expect(page.locator('.settings-modal')).toBeVisible();
  await untilStill(page.locator('.settings-modal'));
}

const stored = (page: Page, key: string) => page.evaluate((k) => localStorage.getItem(k), key);

test('first start: Arabic, light theme written at once, cart view, version line', async ({ page }) => {
  await page.goto('/');
  await expect(page.locator('main.main-view')).toHaveAttribute('data-view', 'cart');
  await expect(page.locator('.sidebar')).toHaveCSS('width', '0px');
  await expect(page.locator('html')).not.toHaveClass(/dark/);
  expect(await stored(page, 'theme')).toBe('light');
  expect(await page.locator('html').getAttribute('lang')).toBe('en');

  await openSettings(page);
  await expect(page.locator('.modal-title')).toHaveText('الإعدادات');
  await expect(page.locator('.settings-version-text')).toHaveText('Version 1.5');
  await expect(page.locator('.btn-lang-dropdown')).toContainText('العربية');
});

test('language and theme are chosen in settings and kept across a reload', async ({ page }) => {
  await page.goto('/');
  await openSettings(page);
  await page.locator('.btn-lang-dropdown').click();
  const items = page.locator('.lang-dropdown-item');
  await expect(items).toHaveText(['العربية', 'Français', 'English']);
  await expect(items.nth(0)).toHaveClass(/active/);
  await items.nth(1).click();
  await expect(page.locator('.lang-dropdown-menu')).toHaveCount(0);
  await expect(page.locator('.modal-title')).toHaveText('Paramètres');
  await page.locator('.toggle-switch').first().click();
  await expect(page.locator('html')).toHaveClass(/dark/);
  await page.locator('.toggle-switch', { has: page.getByLabel('Sounds') }).click();
  expect(await stored(page, 'lang')).toBe('fr');
  expect(await stored(page, 'theme')).toBe('dark');
  expect(await stored(page, 'sounds')).toBe('off');

  await page.reload();
  await expect(page.locator('html')).toHaveClass(/dark/);
  await openSettings(page);
  await expect(page.locator('.modal-title')).toHaveText('Paramètres');
  await expect(page.getByLabel('Dark mode')).toBeChecked();
  await expect(page.getByLabel('Sounds')).not.toBeChecked();
});

test('an unknown stored language reads English and an unknown theme becomes light', async ({ page }) => {
  await page.goto('/');
  await page.evaluate(() => {
    localStorage.setItem('lang', 'de');
    localStorage.setItem('theme', 'blue');
  });
  await page.reload();
  expect(await stored(page, 'theme')).toBe('light');
  await openSettings(page);
  await expect(page.locator('.modal-title')).toHaveText('Settings');
  await expect(page.locator('.btn-lang-dropdown')).toContainText('English');
  await page.locator('.btn-lang-dropdown').click();
  await page.locator('.lang-dropdown-item').nth(0).click();
  expect(await stored(page, 'lang')).toBe('ar');
});

test('the language list follows its button, and closes when the button scrolls away or on a click outside', async ({
  page,
}) => {
  await page.goto('/');
  await openSettings(page);
  const button = page.locator('.btn-lang-dropdown');
  const menu = page.locator('.lang-dropdown-menu');
  const scroller = page.locator('.settings-scroll');
  await button.click();
  await expect(menu).toBeVisible();
  // Scrolled to lie 40 px below the top of the settings, wherever the click left it.
  await scroller.evaluate((el) => {
    const button = el.querySelector('.btn-lang-dropdown')!.getBoundingClientRect();
    el.scrollTop += button.top - el.getBoundingClientRect().top - 40;
  });
  await expect
    .poll(() =>
      page.evaluate(() => {
        const list = document.querySelector('.lang-dropdown-menu')?.getBoundingClientRect();
        const button = document.querySelector('.btn-lang-dropdown')!.getBoundingClientRect();
        return list && Math.round(list.top - button.bottom);
      }),
    )
    .toBe(4);
  await scroller.evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await expect(menu).toHaveCount(0);

  await scroller.evaluate((el) => el.scrollTo(0, 0));
  await button.click();
  await expect(menu).toBeVisible();
  await page.locator('.settings-option-label').first().click();
  await expect(page.locator('.lang-dropdown-menu')).toHaveCount(0);
  await expect(page.locator('.settings-modal')).toBeVisible();
});

test('Escape closes the topmost dialog only', async ({ page }) => {
  await page.goto('/');
  await page.keyboard.press('Control+Comma');
  await page.locator('.settings-modal .btn-secondary.full-width').click();
  await expect(page.locator('.modal-overlay')).toHaveCount(2);
  await expect(page.locator('.shortcuts-table tr')).toHaveCount(18);
  await page.keyboard.press('Escape');
  await expect(page.locator('.shortcuts-overlay')).toHaveCount(0);
  await expect(page.locator('.settings-modal')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.locator('.modal-overlay')).toHaveCount(0);
});

test('views change by the rail and by the keyboard', async ({ page }) => {
  await page.goto('/');
  const view = page.locator('main.main-view');
  await page.getByRole('button', { name: 'Expand application menu sidebar' }).click();
  await expect(page.locator('.sidebar')).toHaveCSS('width', '64px');
  await expect(page.locator('.floating-toggle')).toHaveClass(/hidden-toggle/);
  await page.getByRole('button', { name: 'Go to clients view' }).click();
  await expect(view).toHaveAttribute('data-view', 'clients');
  await expect(page.getByRole('button', { name: 'Go to clients view' })).toHaveClass(/active/);

  for (const [keys, expected] of [
    ['Control+2', 'stock'],
    ['Control+4', 'statistics'],
    ['Control+Tab', 'cart'],
    ['Control+Shift+Tab', 'statistics'],
    ['Control+1', 'cart'],
    ['Tab', 'cart'],
  ]) {
    await page.keyboard.press(keys);
    await expect(view).toHaveAttribute('data-view', expected);
  }
  await page.getByRole('button', { name: 'Toggle navigation bar' }).click();
  await expect(page.locator('.sidebar')).toHaveCSS('width', '0px');
  await expect(view).toHaveClass(/sidebar-collapsed/);
});

test('F11 asks the backend for fullscreen and right-clicks never reach the web view', async ({ page }) => {
  await page.goto('/');
  const toggled = page.waitForRequest((r) => r.url().endsWith('/bridge/ToggleFullscreen'));
  await page.keyboard.press('F11');
  await toggled;
  const prevented = await page.evaluate(() => {
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    return event.defaultPrevented;
  });
  expect(prevented).toBe(true);
});

for (const theme of ['light', 'dark']) {
  for (const lang of ['ar', 'fr', 'en']) {
    test(`screenshot: settings with the language list open, ${theme}, ${lang}`, async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 800 });
      await openPage(page, lang, theme);
      await openSettings(page);
      await page.locator('.btn-lang-dropdown').click();
      await page.waitForTimeout(400);
      await page.screenshot({ path: join(screenshots, `settings-${theme}-${lang}.png`) });
    });
  }
}

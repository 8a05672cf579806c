import { defineConfig } from '@playwright/test';
import base from '../playwright.config';

// The page benchmark: the browser tests' setup (Debian's Chromium, a devserver on a
// temporary store), its own folder, no time limit on the catalogue it builds.
export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: /page\.bench\.ts$/,
  globalSetup: '../e2e/global-setup.ts',
  timeout: 0,
});

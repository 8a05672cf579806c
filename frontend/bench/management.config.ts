import { defineConfig } from '@playwright/test';
import base from '../playwright.config';

// The management screens' benchmark: the browser tests' setup on a store of its own,
// filled with a big shop (tallyforge-page-shop, named by TALLYFORGE_FILL_BIN) before
// the devserver opens it.
export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: /management\.bench\.ts$/,
  globalSetup: '../e2e/global-setup.ts',
  timeout: 0,
});

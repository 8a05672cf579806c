import { defineConfig } from '@playwright/test';
import base from '../playwright.config';

// The statistics of a busy year: the browser tests' setup on a store of its own, filled
// by tallyforge-page-shop (TALLYFORGE_FILL_BIN) with the year that TALLYFORGE_FILL_SALES
// and TALLYFORGE_FILL_DAYS ask for before the devserver opens it.
export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: /year\.bench\.ts$/,
  globalSetup: '../e2e/global-setup.ts',
  timeout: 0,
});

import { defineConfig } from '@playwright/test';
import base from '../playwright.config';

// The product import's benchmark: the browser tests' setup on a store of its own, no
// time limit on the files it imports.
export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: /import\.bench\.ts$/,
  globalSetup: '../e2e/global-setup.ts',
  timeout: 0,
});

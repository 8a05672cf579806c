import { defineConfig } from '@playwright/test';
import base from './playwright.config';

// The page benchmark: the same Chromium and devserver as the browser tests, on a store
// of its own, with room for filling it with a busy shop's month.
export default defineConfig({
  ...base,
  testDir: './bench',
  testMatch: '**/*.bench.ts',
  timeout: 30 * 60 * 1000,
  reporter: [['line']],
});

import { defineConfig } from '@playwright/test';
import base from '../playwright.config';

// The receipt printing benchmark: the browser tests' setup, a file as the printer.
export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: /printing\.bench\.ts$/,
  globalSetup: '../e2e/global-setup.ts',
  timeout: 0,
});

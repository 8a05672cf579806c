import { defineConfig } from '@playwright/test';

// Browser tests run Debian's Chromium against tallyforge-devserver on a temporary store
// (see e2e/global-setup.ts); no browser is downloaded.
export default defineConfig({
  testDir: './e2e',
  testMatch: /\.(spec|e2e)\.ts$/,
  globalSetup: './e2e/global-setup.ts',
  outputDir: process.env.TALLYFORGE_E2E_OUTPUT ?? 'test-results',
  fullyParallel: false,
  workers: 1,
  retries: 0,
  reporter: [['list']],
  use: {
    baseURL: process.env.TALLYFORGE_BASE_URL,
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
});

// The page's receipt code bundled as one script, for a test or benchmark to run in the
// page it measures (window.receiptLib).

import { fileURLToPath } from 'node:url';

export async function bundleReceiptLib(): Promise<string> {
  const { build } = await import('vite');
  const built = await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: false,
      lib: {
        entry: fileURLToPath(new URL('receipt-lib.entry.ts', import.meta.url)),
        formats: ['iife'],
        name: 'receiptLib',
      },
    },
  });
  const output = Array.isArray(built) ? built[0]! : built;
  if (!('output' in output)) throw new Error('the receipt code did not bundle');
  return output.output[0].code;
}

// The worker that reads a product file away from the page's main thread: one request,
// its progress, one answer. The rules are in productFile.ts.

import { readProductFile, type ReadMessage, type ReadRequest } from './productFile';
import { warmUp } from './readerWarmUp';

const post = (message: ReadMessage) => self.postMessage(message);

// The worker starts as the file picker opens, and warms up while the user looks for the
// file; the file, once it comes, waits for no more than the round under way.
let asked = false;
const warm = warmUp(() => asked).catch(() => {});

self.onmessage = async ({ data }: MessageEvent<ReadRequest>) => {
  asked = true;
  await warm;
  post({ reading: await readProductFile(data.file, data.encoding, (progress) => post({ progress })) });
};

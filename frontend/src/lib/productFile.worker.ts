// The worker that reads a product file away from the page's main thread: one request,
// its progress, one answer. The rules are in productFile.ts.

import { readProductFile, type ReadMessage, type ReadRequest } from './productFile';

const post = (message: ReadMessage) => self.postMessage(message);

self.onmessage = async ({ data }: MessageEvent<ReadRequest>) => {
  post({ reading: await readProductFile(data.file, data.encoding, (progress) => post({ progress })) });
};

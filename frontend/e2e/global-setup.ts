import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { randomBytes } from 'node:crypto';

// Starts tallyforge-devserver on a free port with a fresh store, for the whole run.
export default async function globalSetup(): Promise<() => Promise<void>> {
  const binary =
    process.env.TALLYFORGE_DEVSERVER_BIN ??
    fileURLToPath(new URL('../../build/tallyforge-devserver', import.meta.url));
  const home = mkdtempSync(join(tmpdir(), 'tallyforge-e2e-'));
  const token = randomBytes(16).toString('hex');
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    // No print service answers, whatever this machine runs: a printer of the system's
    // print service is refused as such (e2e/refusals.e2e.ts).
    CUPS_SERVER: join(home, 'no-print-service.sock'),
    // The size of the big shop, when a benchmark asks for another.
    ...(process.env.TALLYFORGE_FILL_SALES && { TALLYFORGE_FILL_SALES: process.env.TALLYFORGE_FILL_SALES }),
    ...(process.env.TALLYFORGE_FILL_DAYS && { TALLYFORGE_FILL_DAYS: process.env.TALLYFORGE_FILL_DAYS }),
  };
  // The page benchmark first fills the store with a big shop.
  const filler = process.env.TALLYFORGE_FILL_BIN;
  if (filler && spawnSync(filler, { env, stdio: 'inherit' }).status !== 0) {
    throw new Error(`${filler} failed`);
  }
  // The token goes in the environment, never on the command line that any user can read.
  const server = spawn(binary, ['--port', '0'], {
    env: { ...env, TALLYFORGE_DEVSERVER_TOKEN: token },
    stdio: ['ignore', 'pipe', 'inherit'],
  });

  const url = await new Promise<string>((resolveUrl, reject) => {
    let seen = '';
    server.stdout!.on('data', (chunk: Buffer) => {
      seen += chunk.toString();
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(seen);
      if (match) resolveUrl(match[1]);
    });
    server.on('exit', (code) => reject(new Error(`tallyforge-devserver exited with ${code}`)));
    setTimeout(() => reject(new Error('tallyforge-devserver did not start')), 30000);
  });
  process.env.TALLYFORGE_BASE_URL = url;
  process.env.TALLYFORGE_TOKEN = token;
  // Where the server keeps its settings and store: a test of the folders a receipt may
  // not go to names them.
  process.env.TALLYFORGE_E2E_HOME = home;

  return async () => {
    server.kill('SIGTERM');
    rmSync(home, { recursive: true, force: true });
  };
}

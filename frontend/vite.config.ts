import { defineConfig, type Plugin } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import tailwindcss from '@tailwindcss/vite';

// During page development the bridge calls go to a running tallyforge-devserver.
const devserver = process.env.TALLYFORGE_DEVSERVER ?? 'http://127.0.0.1:34115';

// In development the page gets the devserver's HTTP bridge script before its own.
const devBridge: Plugin = {
  name: 'tallyforge-dev-bridge',
  apply: 'serve',
  transformIndexHtml: () => [{ tag: 'script', attrs: { src: '/__bridge.js' }, injectTo: 'head-prepend' }],
};

export default defineConfig({
  plugins: [svelte(), tailwindcss(), devBridge],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // One script bundle and one stylesheet: the host embeds exactly these.
    cssCodeSplit: false,
    rollupOptions: {
      output: {
        inlineDynamicImports: true,
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  server: {
    proxy: {
      '/bridge': { target: devserver, changeOrigin: true },
      '/__bridge.js': { target: devserver, changeOrigin: true },
    },
  },
  test: {
    include: ['src/**/*.test.ts'],
  },
});

import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import tailwindcss from '@tailwindcss/vite';

// During page development the bridge calls go to a running tallyforge-devserver.
const devserver = process.env.TALLYFORGE_DEVSERVER ?? 'http://127.0.0.1:34115';

export default defineConfig({
  plugins: [svelte(), tailwindcss()],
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
    proxy: { '/bridge': devserver, '/__bridge.js': devserver },
  },
  test: {
    include: ['src/**/*.test.ts'],
  },
});

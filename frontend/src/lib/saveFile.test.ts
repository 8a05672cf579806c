import { describe, expect, it } from 'vitest';
import { saveFile, type SaveHost } from './saveFile';

function host(webview: boolean, picker: 'saves' | 'cancelled' | 'none') {
  const written: Blob[] = [];
  const linked: string[] = [];
  const h: SaveHost = {
    chrome: webview ? { webview: {} } : undefined,
    linkDownload: (_blob, name) => void linked.push(name),
  };
  if (picker !== 'none') {
    h.showSaveFilePicker = async () => {
      if (picker === 'cancelled') throw new DOMException('closed', 'AbortError');
      return {
        createWritable: async () => ({
          write: async (data: Blob) => void written.push(data),
          close: async () => {},
        }),
      };
    };
  }
  return { h, written, linked };
}

describe('saveFile', () => {
  const blob = new Blob(['a;b']);
  it.each([
    ['the Windows window asks its save dialog', true, 'saves', true, 1, 0],
    ['a closed save dialog saves nothing', true, 'cancelled', false, 0, 0],
    ['a browser with the picker still downloads', false, 'saves', true, 0, 1],
    ['the GTK window downloads, which it turns into its dialog', false, 'none', true, 0, 1],
  ] as const)('%s', async (_name, webview, picker, saved, writes, links) => {
    const { h, written, linked } = host(webview, picker);
    expect(await saveFile(blob, 'inventory.csv', h)).toBe(saved);
    expect(written).toHaveLength(writes);
    expect(linked).toHaveLength(links);
  });
});

// Hands a file the page made to the user. The Windows window (WebView2) would drop a plain
// download into the Downloads folder without asking, so there the system's save dialog
// is asked for through the File System Access API; elsewhere the file goes as a link's
// download, which the GTK window turns into its own save dialog and a browser saves as
// it always does.

interface Writable {
  write(data: Blob): Promise<void>;
  close(): Promise<void>;
}

interface SavePicker {
  showSaveFilePicker(options: { suggestedName: string }): Promise<{ createWritable(): Promise<Writable> }>;
}

export interface SaveHost {
  chrome?: { webview?: unknown };
  showSaveFilePicker?: SavePicker['showSaveFilePicker'];
  linkDownload(blob: Blob, name: string): void;
}

// False when the user closed the save dialog without saving.
export async function saveFile(blob: Blob, name: string, host: SaveHost = browserHost()): Promise<boolean> {
  if (host.chrome?.webview !== undefined && host.showSaveFilePicker) {
    let handle;
    try {
      handle = await host.showSaveFilePicker({ suggestedName: name });
    } catch (error) {
      if (error instanceof DOMException && error.name === 'AbortError') return false;
      throw error;
    }
    const writable = await handle.createWritable();
    await writable.write(blob);
    await writable.close();
    return true;
  }
  host.linkDownload(blob, name);
  return true;
}

function browserHost(): SaveHost {
  const w = window as unknown as Partial<SaveHost>;
  return {
    chrome: w.chrome,
    showSaveFilePicker: w.showSaveFilePicker?.bind(window),
    linkDownload,
  };
}

// The address is let go once the download has surely started.
function linkDownload(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

// The one door from the page to the backend. Every call returns a promise that
// resolves with the operation's JSON result or rejects with its plain error text.

interface Backend {
  GetVersion(): Promise<string>;
  ToggleFullscreen(): Promise<null>;
  IsFullscreen(): Promise<boolean>;
}

declare global {
  interface Window {
    go: { main: { App: Backend } };
  }
}

function backend(): Backend {
  return window.go.main.App;
}

export const getVersion = () => backend().GetVersion();
export const toggleFullscreen = () => backend().ToggleFullscreen();
export const isFullscreen = () => backend().IsFullscreen();

// Gives the page window.go.main.App before the page's own script runs: one function
// per backend operation, returning a promise that resolves with the operation's JSON
// result or rejects with its plain error text. The host sets window.__tallyforgeBridge
// ({operations, transport, token}) just before this script.
(() => {
  const config = window.__tallyforgeBridge;
  delete window.__tallyforgeBridge;

  // Desktop window: a script message that the host answers with {ok, value | error}.
  function sendToWindow(name, args) {
    const message = JSON.stringify({ operation: name, arguments: args });
    return window.webkit.messageHandlers.tallyforge.postMessage(message).then((reply) => {
      const answer = JSON.parse(reply);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
  }

  // Development server: POST /bridge/<name>; 200 carries the result, others the error.
  async function sendOverHttp(name, args) {
    const response = await fetch('/bridge/' + encodeURIComponent(name), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Tallyforge-Token': config.token },
      body: JSON.stringify(args),
    });
    const body = await response.text();
    let value;
    try {
      value = JSON.parse(body);
    } catch {
      value = body;
    }
    if (response.ok) return value;
    throw typeof value === 'string' ? value : body;
  }

  // Desktop window on Windows: web messages both ways. Each call carries a number that
  // the host's answer {id, ok, value | error} repeats.
  function webMessageSender() {
    const waiting = new Map();
    let lastId = 0;
    window.chrome.webview.addEventListener('message', (event) => {
      const answer = JSON.parse(event.data);
      const call = waiting.get(answer.id);
      if (!call) return;
      waiting.delete(answer.id);
      if (answer.ok) call.resolve(answer.value);
      else call.reject(answer.error);
    });
    return (name, args) =>
      new Promise((resolve, reject) => {
        const id = ++lastId;
        waiting.set(id, { resolve, reject });
        window.chrome.webview.postMessage(JSON.stringify({ id, operation: name, arguments: args }));
      });
  }

  const send =
    config.transport === 'webkit'
      ? sendToWindow
      : config.transport === 'webview2'
        ? webMessageSender()
        : sendOverHttp;
  const App = {};
  for (const name of config.operations) {
    App[name] = (...args) => send(name, args);
  }
  window.go = Object.freeze({ main: Object.freeze({ App: Object.freeze(App) }) });
})();

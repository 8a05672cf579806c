// Gives the page window.go.main.App before the page's own script runs: one function
// per backend operation, returning a promise that resolves with the operation's JSON
// result or rejects with its plain error text. The host sets window.__tallyforgeBridge
// ({operations, transport, token}) just before this script.
(() => {
  const config = window.__tallyforgeBridge;
  delete window.__tallyforgeBridge;

  // Every transport answers a call with the same envelope: {ok, value | error}, and the
  // id of the call when the call carried one.
  function settle(answer) {
    if (answer.ok) return answer.value;
    throw answer.error;
  }

  // Desktop window on Linux: a script message that the host answers with the envelope.
  function sendToWindow(name, args) {
    const message = JSON.stringify({ operation: name, arguments: args });
    const handler = window.webkit.messageHandlers.tallyforge;
    return handler.postMessage(message).then((reply) => settle(JSON.parse(reply)));
  }

  // Development server: POST /bridge/<name> with the arguments; the envelope comes back,
  // or a plain text when the server refused the request before the bridge saw it.
  async function sendOverHttp(name, args) {
    const response = await fetch('/bridge/' + encodeURIComponent(name), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Tallyforge-Token': config.token },
      body: JSON.stringify(args),
    });
    const body = await response.text();
    let answer;
    try {
      answer = JSON.parse(body);
    } catch {
      throw body;
    }
    if (answer === null || typeof answer !== 'object' || !('ok' in answer)) throw body;
    return settle(answer);
  }

  // Desktop window on Windows: web messages both ways. Each call carries a number that
  // the answer repeats.
  function webMessageSender() {
    const waiting = new Map();
    let lastId = 0;
    window.chrome.webview.addEventListener('message', (event) => {
      const answer = JSON.parse(event.data);
      const call = waiting.get(answer.id);
      if (!call) return;
      waiting.delete(answer.id);
      try {
        call.resolve(settle(answer));
      } catch (error) {
        call.reject(error);
      }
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

// Gives the page window.go.main.App before the page's own script runs: one function
// per backend operation, returning a promise that resolves with the operation's JSON
// result or rejects with its plain error text. window.go.main.CodedApp has the same
// functions, rejecting with the whole refusal instead: {text, code, params}, the code ''
// and the params {} when the failure has none (the store's, a transport's). The host sets
// window.__tallyforgeBridge ({operations, transport, token}) just before this script.
(() => {
  const config = window.__tallyforgeBridge;
  delete window.__tallyforgeBridge;

  function refusal(text, code, params) {
    return { text, code: code ?? '', params: params ?? {} };
  }

  // Every transport answers a call with the same envelope: {ok, value | error, code,
  // params}, and the id of the call when the call carried one.
  function settle(answer) {
    if (answer.ok) return answer.value;
    throw refusal(answer.error, answer.code, answer.params);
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
      throw refusal(body);
    }
    if (answer === null || typeof answer !== 'object' || !('ok' in answer)) throw refusal(body);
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

  // The refusal's text alone; a failure on the way (a fetch that could not connect, a
  // window that went) stays as it came.
  function plainText(error) {
    throw error !== null && typeof error === 'object' && 'text' in error ? error.text : error;
  }

  const App = {};
  const CodedApp = {};
  for (const name of config.operations) {
    App[name] = (...args) => send(name, args).catch(plainText);
    CodedApp[name] = (...args) => send(name, args);
  }
  window.go = Object.freeze({
    main: Object.freeze({ App: Object.freeze(App), CodedApp: Object.freeze(CodedApp) }),
  });
})();

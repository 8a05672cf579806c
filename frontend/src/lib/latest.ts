// Loads whose answers may arrive in any order (the bridge runs each call on a thread
// of its own): only the answer to the latest request is applied, and only that answer
// ends the loading state. An earlier answer arriving late would otherwise show the
// figures of a period the user has already left.

export interface LatestHandlers<T> {
  loading(on: boolean): void;
  result(value: T): void;
  failure(error: unknown): void;
}

export class LatestOnly<T> {
  #issued = 0;
  readonly #handlers: LatestHandlers<T>;

  constructor(handlers: LatestHandlers<T>) {
    this.#handlers = handlers;
  }

  async load(call: () => Promise<T>): Promise<void> {
    const request = ++this.#issued;
    const current = () => request === this.#issued;
    this.#handlers.loading(true);
    try {
      const value = await call();
      if (current()) this.#handlers.result(value);
    } catch (error) {
      if (current()) this.#handlers.failure(error);
    } finally {
      if (current()) this.#handlers.loading(false);
    }
  }
}

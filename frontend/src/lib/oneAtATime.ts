// One backend change at a time: a second request while one is on its way would send
// the same change again (a double click, a second Enter), so it is dropped.
export class OneAtATime {
  #busy = false;

  get busy(): boolean {
    return this.#busy;
  }

  // Runs the work unless a run is under way; a dropped request resolves with undefined.
  async run<T>(work: () => Promise<T>): Promise<T | undefined> {
    if (this.#busy) return undefined;
    this.#busy = true;
    try {
      return await work();
    } finally {
      this.#busy = false;
    }
  }
}

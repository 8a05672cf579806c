// The dialogs open on the page, so that Escape closes the one on top. Every dialog
// registers itself while it is shown. The dialogs share one layer, where a dialog later
// in the document lies above the ones before it; so the top one is found by document
// order, not by the order in which they opened.

export type Above<T> = (a: T, b: T) => boolean;

interface OpenDialog<T> {
  place: T;
  close: () => void;
}

export class DialogStack<T> {
  #open: OpenDialog<T>[] = [];
  readonly #above: Above<T>;

  constructor(above: Above<T>) {
    this.#above = above;
  }

  get isOpen(): boolean {
    return this.#open.length > 0;
  }

  // Registers a shown dialog; the returned function forgets it again.
  open(place: T, close: () => void): () => void {
    const entry = { place, close };
    this.#open.push(entry);
    return () => {
      this.#open = this.#open.filter((e) => e !== entry);
    };
  }

  closeTop(): void {
    let top: OpenDialog<T> | undefined;
    for (const entry of this.#open) {
      if (!top || this.#above(entry.place, top.place)) top = entry;
    }
    top?.close();
  }
}

// For elements: a later one in the document lies higher.
export function laterInDocument(a: Node, b: Node): boolean {
  return (b.compareDocumentPosition(a) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
}

// Long lists (ten thousand products, a month of sales) are drawn a page at a time: the
// first page at once, the next one whenever the end of what is drawn scrolls near.
// Every row stays reachable, and a keystroke never waits for thousands of rows.

export const PAGE_SIZE = 100;

export interface NearEndOptions {
  // How many rows are drawn now; a change re-arms the watch, so a page that does not
  // fill the list asks for the next one at once.
  shown: number;
  more(): void;
}

// Watches an element placed after the last drawn row.
export function nearEnd(node: Element, options: NearEndOptions) {
  let current = options;
  const observer = new IntersectionObserver(
    (entries) => {
      if (entries.some((entry) => entry.isIntersecting)) current.more();
    },
    { rootMargin: '600px 0px' },
  );
  observer.observe(node);
  return {
    update(next: NearEndOptions) {
      const grew = next.shown !== current.shown;
      current = next;
      if (grew) {
        observer.unobserve(node);
        observer.observe(node);
      }
    },
    destroy() {
      observer.disconnect();
    },
  };
}

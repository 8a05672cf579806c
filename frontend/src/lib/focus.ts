// Gives an element the keyboard focus when it appears (used as `use:focusOnMount`).
export function focusOnMount(node: HTMLElement): void {
  node.focus();
}

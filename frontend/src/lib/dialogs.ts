// Every dialog of the page is an element with class modal-overlay; later ones in the
// document lie higher.

const CLOSE_CONTROLS = [
  'btn-modal-close',
  'btn-modal-close-relative',
  'btn-modal-cancel',
  'btn-cancel',
  'btn-header-action',
];

export function dialogOpen(root: ParentNode = document): boolean {
  return root.querySelector('.modal-overlay') !== null;
}

// Clicks the first close or cancel control inside the topmost dialog, if it has one.
export function closeTopDialog(root: ParentNode = document): void {
  const overlays = root.querySelectorAll('.modal-overlay');
  const top = overlays[overlays.length - 1];
  const control = top?.querySelector<HTMLElement>(CLOSE_CONTROLS.map((c) => '.' + c).join(','));
  control?.click();
}

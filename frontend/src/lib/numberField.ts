// Number and barcode fields (used as `use:numberField`): a key of the digit row or the
// keypad types its digit, whatever the keyboard's layout, as the till reads scans; any
// other text is refused; and a field that opens filled has its value selected, so that
// typing replaces it.

import { physicalDigit } from './keys';

// What a number field may hold besides digits: a decimal point or comma.
const NOT_NUMBER = /[^\d.,]/;

function insert(node: HTMLInputElement, text: string): void {
  // The editing command keeps the selection's meaning and fires input like typing;
  // a web view without it gets the digit at the end.
  if (document.execCommand('insertText', false, text)) return;
  node.value += text;
  node.dispatchEvent(new Event('input', { bubbles: true }));
}

export function numberField(node: HTMLInputElement): { destroy(): void } {
  const select = () => node.select();
  const keydown = (e: KeyboardEvent) => {
    if (e.ctrlKey || e.metaKey || e.altKey || [...e.key].length !== 1) return;
    const digit = physicalDigit(e);
    if (digit === null || e.key === digit) return;
    e.preventDefault();
    // Handled here: the key's own character (- on a French keyboard) must not also
    // step or type anywhere.
    e.stopPropagation();
    insert(node, digit);
  };
  const beforeinput = (e: InputEvent) => {
    if (e.data && NOT_NUMBER.test(e.data)) e.preventDefault();
  };
  node.addEventListener('focus', select);
  node.addEventListener('keydown', keydown);
  node.addEventListener('beforeinput', beforeinput);
  if (document.activeElement === node) select();
  return {
    destroy() {
      node.removeEventListener('focus', select);
      node.removeEventListener('keydown', keydown);
      node.removeEventListener('beforeinput', beforeinput);
    },
  };
}

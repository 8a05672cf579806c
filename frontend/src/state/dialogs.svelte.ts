// The page's dialogs: the flags of the two opened from anywhere (settings, shortcuts)
// and the stack of those shown, through which Escape closes the top one. The root sets
// the stack as the context that every Dialog registers into.

import { createContext } from 'svelte';
import { DialogStack, laterInDocument } from '../lib/dialogStack';

export const [dialogStack, setDialogStack] = createContext<DialogStack<Element>>();

export class DialogsState {
  showSettingsModal = $state(false);
  showShortcutsModal = $state(false);

  readonly stack = new DialogStack<Element>(laterInDocument);
}

// The till's context menu: where it stands and what it acts on.

import type { MenuEntry, MenuTarget } from '../lib/contextMenu';

export class ContextMenuState {
  show = $state(false);
  x = $state(0);
  y = $state(0);
  target = $state.raw<MenuTarget>({ kind: 'empty' });
  entries = $state.raw<MenuEntry[]>([]);

  close = (): void => {
    this.show = false;
  };
}

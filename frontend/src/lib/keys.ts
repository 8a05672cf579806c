// The window-wide key handler: each rule is tried in order and the first that matches
// decides. The till's rules (scanner buffer, cart keys) join this list.

import { nextView, views, type View } from './views';

export interface KeyContext {
  view(): View;
  dialogOpen(): boolean;
  switchView(view: View): void;
  openSettings(): void;
  toggleFullscreen(): void;
  // Clicks the close or cancel control of the topmost dialog.
  closeTopDialog(): void;
}

type Rule = (e: KeyboardEvent, ctx: KeyContext) => boolean;

// By the typed digit or by the physical digit key: on a French (AZERTY) layout the
// digit row types & é " ' unless Shift is held.
function viewNumber(e: KeyboardEvent): number {
  const digit = /^[1-4]$/.test(e.key) ? e.key : /^Digit[1-4]$/.exec(e.code)?.[0].slice(5);
  return digit ? Number(digit) : 0;
}

const switchByNumber: Rule = (e, ctx) => {
  const number = viewNumber(e);
  if (!e.ctrlKey || !number) return false;
  e.preventDefault();
  ctx.switchView(views[number - 1]);
  return true;
};

const openSettings: Rule = (e, ctx) => {
  if (!e.ctrlKey || e.key !== ',') return false;
  e.preventDefault();
  ctx.openSettings();
  return true;
};

// Ctrl + Tab cycles the views; Tab alone never moves the focus.
const tab: Rule = (e, ctx) => {
  if (e.key !== 'Tab') return false;
  e.preventDefault();
  if (e.ctrlKey) ctx.switchView(nextView(ctx.view(), e.shiftKey));
  return true;
};

const escape: Rule = (e, ctx) => {
  if (e.key !== 'Escape' || !ctx.dialogOpen()) return false;
  e.preventDefault();
  e.stopPropagation();
  ctx.closeTopDialog();
  return true;
};

const fullscreen: Rule = (e, ctx) => {
  if (e.key !== 'F11') return false;
  e.preventDefault();
  ctx.toggleFullscreen();
  return true;
};

const rules: Rule[] = [switchByNumber, openSettings, tab, escape, fullscreen];

export function handleKey(e: KeyboardEvent, ctx: KeyContext): void {
  for (const rule of rules) {
    if (rule(e, ctx)) return;
  }
}

// The till's context menu: which entries it offers and where it stands.

import type { CatalogIndex, ShownLine } from './cart';
import type { MessageKey } from './messages';
import type { Product } from './types';

export type MenuTarget =
  { kind: 'cart-line'; product: ShownLine } | { kind: 'quick-sell'; product: Product } | { kind: 'empty' };

export type MenuAction =
  | 'sell_this_product'
  | 'edit_product'
  | 'add_stock'
  | 'return_product'
  | 'damage_declaration'
  | 'finish_sale'
  | 'debt_sale'
  | 'custom_product'
  | 'shortcuts';

export interface MenuEntry {
  action: MenuAction & MessageKey;
  icon: string;
}

const ICONS: Record<MenuAction, string> = {
  sell_this_product: 'check-circle',
  edit_product: 'edit',
  add_stock: 'package-plus',
  return_product: 'rotate-ccw',
  damage_declaration: 'alert-triangle',
  finish_sale: 'check-circle',
  debt_sale: 'users',
  custom_product: 'tag',
  shortcuts: 'keyboard',
};

export const MENU_WIDTH = 220;
const ENTRY_HEIGHT = 40;
const MENU_PADDING = 16;

export function menuActions(target: MenuTarget, catalog: CatalogIndex, cartHasLines: boolean): MenuAction[] {
  if (target.kind === 'empty') {
    return [...(cartHasLines ? (['finish_sale', 'debt_sale'] as const) : []), 'custom_product', 'shortcuts'];
  }
  const actions: MenuAction[] = target.kind === 'cart-line' ? ['sell_this_product'] : [];
  if (target.kind === 'cart-line' && target.product.isCustom) return actions;
  actions.push('edit_product');
  if (catalog.get(target.product.id)?.track_stock) actions.push('add_stock');
  if (target.kind === 'cart-line') actions.push('return_product', 'damage_declaration');
  return actions;
}

export function menuEntries(actions: readonly MenuAction[]): MenuEntry[] {
  return actions.map((action) => ({ action, icon: ICONS[action] }));
}

// Near the right and bottom edges the menu moves left and up so that it fits.
export function menuPosition(
  mouse: { x: number; y: number },
  window: { width: number; height: number },
  entries: number,
): { x: number; y: number } {
  return {
    x: Math.min(mouse.x, window.width - MENU_WIDTH),
    y: Math.min(mouse.y, window.height - (entries * ENTRY_HEIGHT + MENU_PADDING)),
  };
}

export type View = 'cart' | 'stock' | 'clients' | 'statistics';

// The order of the navigation rail, of Ctrl + 1..4 and of the Ctrl + Tab cycle.
export const views: View[] = ['cart', 'stock', 'clients', 'statistics'];

export function nextView(current: View, backwards: boolean): View {
  const step = backwards ? views.length - 1 : 1;
  return views[(views.indexOf(current) + step) % views.length];
}

// The page's copy of the catalogue, with the load that replaces it.

import { backend } from '../lib/api';
import { withFreshProducts, withoutProducts } from '../lib/catalog';
import { withSortOrder } from '../lib/quickSell';
import type { Product } from '../lib/types';

export class CatalogState {
  // Replaced whole by every load and never edited in place, so not deeply reactive.
  products = $state.raw<Product[]>([]);
  loading = $state(true);

  loadCatalog = async (): Promise<void> => {
    try {
      this.products = (await backend().GetCatalog()) ?? [];
    } catch (error) {
      console.error('Failed to load catalog:', error);
    } finally {
      this.loading = false;
    }
  };

  // Only these products read again, after a change to them alone: an import into a big
  // catalogue would otherwise bring all of it back.
  loadProducts = async (ids: readonly number[]): Promise<void> => {
    if (ids.length === 0) return;
    try {
      this.products = withFreshProducts(this.products, await backend().GetProducts([...ids]));
    } catch (error) {
      console.error('Failed to load products:', error);
    }
  };

  // Products the store no longer has, out of the copy without reading it again.
  dropProducts = (ids: readonly number[]): void => {
    this.products = withoutProducts(this.products, ids);
  };

  // The quick-sell tiles in a new order, shown at once while the backend stores it.
  reorderQuickSell = (ids: readonly number[]): void => {
    this.products = withSortOrder(this.products, ids);
  };
}

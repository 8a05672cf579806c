// The page's copy of the catalogue and of the clients, with the loads that replace them.

import { backend } from '../lib/api';
import type { Client, ClientHistoryItem, Product } from '../lib/types';

export class CatalogState {
  // Replaced whole by every load and never edited in place, so not deeply reactive.
  products = $state.raw<Product[]>([]);
  loading = $state(true);
  clientsList = $state.raw<Client[]>([]);
  selectedClient = $state<Client | null>(null);
  clientHistory = $state.raw<ClientHistoryItem[]>([]);
  clientBalance = $state(0);

  loadCatalog = async (): Promise<void> => {
    try {
      this.products = (await backend().GetCatalog()) ?? [];
    } catch (error) {
      console.error('Failed to load catalog:', error);
    } finally {
      this.loading = false;
    }
  };

  loadClients = async (): Promise<void> => {
    try {
      this.clientsList = (await backend().GetClients()) ?? [];
    } catch (error) {
      console.error('Failed to load clients:', error);
    }
  };

  selectClient = async (client: Client): Promise<void> => {
    this.selectedClient = client;
    try {
      const response = await backend().GetClientHistory(client.id);
      this.clientHistory = response.history ?? [];
      this.clientBalance = response.balance ?? 0;
    } catch (error) {
      console.error('Failed to load client history:', error);
    }
  };
}

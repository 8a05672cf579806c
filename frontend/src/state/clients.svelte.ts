// The clients: the list, the selected client with its history and balance, and the
// add, rename and pay dialogs. The rules are in lib/clients; this module keeps the state.

import { backend } from '../lib/api';
import { refusalMessage } from '../lib/refusals';
import { checkPayment } from '../lib/clients';
import { moneyNumber, toCentimes } from '../lib/format';
import type { Translate } from '../lib/i18n';
import type { Client, ClientHistoryItem } from '../lib/types';

// What the clients need from the rest of the page.
export interface ClientsDeps {
  t: Translate;
  alert(text: string): void;
}

export class ClientsState {
  // Replaced whole by every load and never edited in place, so not deeply reactive.
  list = $state.raw<Client[]>([]);
  selected = $state<Client | null>(null);
  history = $state.raw<ClientHistoryItem[]>([]);
  balance = $state(0);

  addDialog = $state<{ name: string } | null>(null);
  renameDialog = $state<{ name: string } | null>(null);
  payDialog = $state<{ amount: number | string | null; error: string } | null>(null);

  readonly #deps: ClientsDeps;

  constructor(deps: ClientsDeps) {
    this.#deps = deps;
  }

  load = async (): Promise<void> => {
    try {
      this.list = (await backend().GetClients()) ?? [];
    } catch (error) {
      console.error('Failed to load clients:', error);
    }
  };

  select = async (client: Client): Promise<void> => {
    this.selected = client;
    try {
      const response = await backend().GetClientHistory(client.id);
      this.history = response.history ?? [];
      this.balance = response.balance ?? 0;
    } catch (error) {
      console.error('Failed to load client history:', error);
    }
  };

  // Selects a client of the loaded list; false when the list has none of that id.
  selectById = async (id: number): Promise<boolean> => {
    const client = this.list.find((c) => c.id === id);
    if (!client) return false;
    await this.select(client);
    return true;
  };

  // A debt sale changed a client's balance: the list and, if shown, that client's history.
  charged = async (clientId: number): Promise<void> => {
    await this.load();
    const selected = this.selected;
    if (selected?.id === clientId) await this.select(selected);
  };

  openAdd = (): void => {
    this.addDialog = { name: '' };
  };

  confirmAdd = async (): Promise<void> => {
    const name = this.addDialog?.name.trim() ?? '';
    if (name === '') return;
    const client = await this.create(name);
    if (!client) return;
    this.addDialog = null;
    await this.select(client);
  };

  // A new client, with the list loaded again; null when the backend refused it.
  create = async (name: string): Promise<Client | null> => {
    let client: Client;
    try {
      client = await backend().SaveClient(name);
    } catch (error) {
      this.#deps.alert(this.#deps.t('client_add_failed', { error: refusalMessage(error, this.#deps.t) }));
      return null;
    }
    await this.load();
    return client ?? null;
  };

  openRename = (): void => {
    this.renameDialog = { name: this.selected?.name ?? '' };
  };

  confirmRename = async (): Promise<void> => {
    const name = this.renameDialog?.name.trim() ?? '';
    const client = this.selected;
    if (name === '' || !client) return;
    try {
      await backend().UpdateClientName(client.id, name);
    } catch (error) {
      this.#deps.alert(this.#deps.t('client_rename_failed', { error: refusalMessage(error, this.#deps.t) }));
      return;
    }
    this.renameDialog = null;
    this.selected = { ...client, name };
    void this.load();
  };

  openPay = (): void => {
    this.payDialog = { amount: toCentimes(this.balance), error: '' };
  };

  confirmPay = async (): Promise<void> => {
    const dialog = this.payDialog;
    const client = this.selected;
    if (!dialog || !client) return;
    dialog.error = '';
    const check = checkPayment(dialog.amount, this.balance);
    if (check.kind === 'ignore') return;
    if (check.kind === 'above_debt') {
      dialog.error = this.#deps.t('cannot_pay_more_than_debt').replace('{max}', moneyNumber(this.balance));
      return;
    }
    try {
      await backend().AddPayment(client.id, check.amount);
    } catch (error) {
      dialog.error = this.#deps.t('payment_add_failed', { error: refusalMessage(error, this.#deps.t) });
      return;
    }
    this.payDialog = null;
    await this.load();
    await this.select(client);
  };
}

// The statistics view: the period and the custom dates, the latest answer for them and
// how many of its rows are shown. The rules are in lib/statistics.

import { backend } from '../lib/api';
import { LatestOnly } from '../lib/latest';
import { PAGE_SIZE } from '../lib/paging';
import { summaryCards, utcToday, type Period } from '../lib/statistics';
import type { SalesChart, StatsSummary, TopProducts } from '../lib/types';

const EMPTY: StatsSummary = { total_sales: 0, total_revenue: 0, total_profit: 0, sales: [] };

export class StatisticsState {
  period = $state<Period>('24h');
  startDate = $state('');
  endDate = $state('');
  // A month of a busy shop is tens of thousands of rows: replaced whole, never patched.
  result = $state.raw<StatsSummary>(EMPTY);
  loading = $state(false);
  limit = $state(PAGE_SIZE);
  // The chart and the top products are asked for beside the rows, each shown as it comes.
  chart = $state.raw<SalesChart | null>(null);
  top = $state.raw<TopProducts | null>(null);

  readonly cards = $derived(summaryCards(this.result));
  readonly rows = $derived(this.result.sales ?? []);
  readonly shown = $derived(this.rows.slice(0, this.limit));

  readonly #loader = new LatestOnly<StatsSummary>({
    loading: (on) => (this.loading = on),
    result: (summary) => {
      this.result = summary;
      this.limit = PAGE_SIZE;
    },
    failure: (error) => console.error('Failed to load statistics:', error),
  });

  readonly #chartLoader = new LatestOnly<SalesChart>({
    loading: () => {},
    result: (chart) => (this.chart = chart),
    failure: (error) => {
      this.chart = null;
      console.error('Failed to load the chart:', error);
    },
  });

  readonly #topLoader = new LatestOnly<TopProducts>({
    loading: () => {},
    result: (top) => (this.top = top),
    failure: (error) => {
      this.top = null;
      console.error('Failed to load the top products:', error);
    },
  });

  // The view opens on the last 24 hours, with today as both custom dates.
  open = (today = utcToday()): void => {
    this.period = '24h';
    this.startDate = today;
    this.endDate = today;
    this.result = EMPTY;
    this.chart = null;
    this.top = null;
    this.limit = PAGE_SIZE;
    this.#load();
  };

  // Every change of period or dates asks again; the answer to the latest one is shown.
  setPeriod = (period: Period): void => {
    if (period === this.period) return;
    this.period = period;
    this.#load();
  };

  setStartDate = (date: string): void => {
    if (date === this.startDate) return;
    this.startDate = date;
    this.#load();
  };

  setEndDate = (date: string): void => {
    if (date === this.endDate) return;
    this.endDate = date;
    this.#load();
  };

  showMore = (): void => {
    this.limit += PAGE_SIZE;
  };

  #load(): void {
    const args = [this.period, this.startDate, this.endDate] as const;
    void this.#loader.load(() => backend().GetStatistics(...args));
    void this.#chartLoader.load(() => backend().GetSalesChart(...args));
    void this.#topLoader.load(() => backend().GetTopProducts(...args));
  }
}

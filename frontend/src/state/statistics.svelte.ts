// The statistics view: the period and the custom dates, the latest answer for them, and
// the rows fetched a page at a time as the list scrolls. The rules are in lib/statistics.

import { backend } from '../lib/api';
import { LatestOnly } from '../lib/latest';
import { PAGE_SIZE } from '../lib/paging';
import { customDatesFault, summaryCards, utcToday, type Period } from '../lib/statistics';
import type { Sale, SalesChart, StatsPage, StatsTotals, TopProducts } from '../lib/types';

const ZERO: StatsTotals = { total_sales: 0, total_revenue: 0, total_profit: 0 };

interface FirstScreen {
  totals: StatsTotals;
  page: StatsPage;
}

export class StatisticsState {
  period = $state<Period>('24h');
  startDate = $state('');
  endDate = $state('');
  totals = $state.raw<StatsTotals>(ZERO);
  // The pages fetched so far, replaced by every page that comes: never patched.
  rows = $state.raw<Sale[]>([]);
  // Where the next page starts; empty once the last one is in.
  next = $state('');
  loading = $state(false);
  // The chart and the top products are asked for beside the rows, each shown as it comes.
  chart = $state.raw<SalesChart | null>(null);
  top = $state.raw<TopProducts | null>(null);

  readonly cards = $derived(summaryCards(this.totals));
  // Custom dates that cannot be asked for: said beside the fields, and nothing is asked.
  readonly datesFault = $derived(
    this.period === 'custom' ? customDatesFault(this.startDate, this.endDate) : null,
  );

  // Bumped by every new period: a page asked for an older one is dropped.
  #asked = 0;
  #fetching = false;

  readonly #loader = new LatestOnly<FirstScreen>({
    loading: (on) => (this.loading = on),
    result: ({ totals, page }) => {
      this.totals = totals;
      this.rows = page.sales ?? [];
      this.next = page.next;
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
    this.totals = ZERO;
    this.rows = [];
    this.next = '';
    this.chart = null;
    this.top = null;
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

  // The next page, once: the list's end may come into view again before it arrives.
  showMore = async (): Promise<void> => {
    if (this.next === '' || this.#fetching) return;
    const asked = this.#asked;
    this.#fetching = true;
    try {
      const page = await backend().GetStatisticsPage(...this.#args(), this.next, PAGE_SIZE);
      if (asked !== this.#asked) return;
      this.rows = [...this.rows, ...(page.sales ?? [])];
      this.next = page.next;
    } catch (error) {
      console.error('Failed to load more statistics:', error);
    } finally {
      this.#fetching = false;
    }
  };

  // Every row of the period at once, for an export of it.
  allRows = async (): Promise<Sale[]> => (await backend().GetStatistics(...this.#args())).sales ?? [];

  #args(): [string, string, string] {
    return [this.period, this.startDate, this.endDate];
  }

  #load(): void {
    this.#asked += 1;
    this.#fetching = false;
    this.next = '';
    const args = this.#args();
    // Dates that cannot be asked for show an empty period, and an answer to earlier dates
    // still on its way is dropped.
    if (args[0] === 'custom' && customDatesFault(args[1], args[2]) !== null) {
      void this.#loader.load(async () => ({ totals: ZERO, page: { sales: [], next: '' } }));
      void this.#chartLoader.load(async () => ({ bucket: 'day', points: [] }));
      void this.#topLoader.load(async () => ({ by_revenue: [], by_profit: [] }));
      return;
    }
    void this.#loader.load(async () => {
      const [totals, page] = await Promise.all([
        backend().GetStatisticsTotals(...args),
        backend().GetStatisticsPage(...args, '', PAGE_SIZE),
      ]);
      return { totals, page };
    });
    void this.#chartLoader.load(() => backend().GetSalesChart(...args));
    void this.#topLoader.load(() => backend().GetTopProducts(...args));
  }
}

// The day close dialog: the day chosen (today when it opens), the latest answer for it,
// and its printing, on the receipt printer or through the system's print dialog.

import { backend, refusalOf, type Refusal } from '../lib/api';
import { LatestOnly } from '../lib/latest';
import { localStamp } from '../lib/receipt';
import type { DayClose } from '../lib/types';

export class DayCloseState {
  shown = $state(false);
  day = $state('');
  close = $state.raw<DayClose | null>(null);
  loading = $state(false);
  // Why the day's figures could not be read, said in the page's language as it shows.
  error = $state.raw<Refusal | null>(null);

  readonly #loader = new LatestOnly<DayClose>({
    loading: (on) => (this.loading = on),
    result: (close) => {
      this.close = close;
      this.error = null;
    },
    failure: (error) => {
      this.close = null;
      this.error = refusalOf(error);
    },
  });

  open = (today = localStamp(Date.now()).slice(0, 10)): void => {
    this.shown = true;
    this.day = today;
    this.close = null;
    this.#load();
  };

  // A cleared date field asks nothing; the figures shown stay those of the last day.
  setDay = (day: string): void => {
    if (day === this.day || day === '') return;
    this.day = day;
    this.#load();
  };

  hide = (): void => {
    this.shown = false;
  };

  // The page's print rules put the close's own sheet alone on the paper.
  printPage = (): void => {
    if (this.close) window.print();
  };

  #load(): void {
    const day = this.day;
    void this.#loader.load(() => backend().GetDayClose(day));
  }
}

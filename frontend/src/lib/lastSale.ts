// The last finished sale, which the cashier may take back for a few minutes after it:
// the slip noticed at the counter (a wrong product, a client who changed their mind).

export interface FinishedSale {
  saleId: string;
  total: number;
  clientId: number;
  // When the page heard it went through (ms, the page's clock).
  at: number;
}

// The backend takes an undo for ten minutes after the sale's commit; the page offers it
// for a little less, so that a dialog left open a moment still goes through.
export const UNDO_OFFER_MS = 9 * 60_000;

export function undoable(sale: FinishedSale | null, now: number): sale is FinishedSale {
  return sale !== null && now >= sale.at && now - sale.at < UNDO_OFFER_MS;
}

// The one door from the page to the backend. Every call returns a promise that
// resolves with the operation's JSON result or rejects with the backend's refusal (see
// refusalOf; lib/refusals.ts says it in the page's language).
// The backend's operation table decides which operations exist: `operationArity` below
// must name the same ones with the same argument counts, which a browser test checks
// against the running backend.

import type {
  Client,
  ClientHistoryResponse,
  DayClose,
  ImportOptions,
  ImportResult,
  ImportRow,
  PrinterSettings,
  PrintJob,
  Product,
  ProductInput,
  SaleItem,
  SalesChart,
  StatsPage,
  StatsSummary,
  StatsTotals,
  TopProducts,
} from './types';
import type { ScaleLayout } from './scaleLabel';
import type { RasterImage } from './raster';

export interface Backend {
  GetVersion(): Promise<string>;
  ToggleFullscreen(): Promise<null>;
  IsFullscreen(): Promise<boolean>;
  GetCatalog(): Promise<Product[] | null>;
  // The products of these ids as the catalogue holds them, in id order.
  GetProducts(ids: number[]): Promise<Product[]>;
  GetProductByBarcode(barcode: string): Promise<Product>;
  SaveProduct(product: ProductInput): Promise<Product>;
  DeleteProduct(id: number): Promise<null>;
  // All of them in one transaction, or none.
  DeleteProducts(ids: number[]): Promise<null>;
  UpdateQuickSellOrder(ids: number[]): Promise<null>;
  // Rows of a product file, each cell as its text; the backend reads amounts, flags and
  // codes, and writes every accepted row in one transaction (or only counts, dry_run).
  ImportProducts(rows: ImportRow[], options: ImportOptions): Promise<ImportResult>;
  // saleId: the open cart's own id. A sale sent again with an id already stored (its
  // reply was lost) answers as the first did and records nothing. The answer is the
  // stored sale's id (the first call's, for a repeat): the receipt's sale number.
  ProcessSale(lines: SaleItem[], clientId: number, saleId: string): Promise<number>;
  // Takes back a sale of the last minutes, by the id it was sent with: its lines come
  // back as returns. Asked twice, it is undone once.
  UndoSale(saleId: string, reason: string): Promise<null>;
  ProcessReturn(productId: number, quantity: number, reason: string): Promise<null>;
  RecordDamage(productId: number, quantity: number, reason: string): Promise<null>;
  SellProduct(productId: number, quantity: number): Promise<null>;
  GetStatistics(period: string, startDate: string, endDate: string): Promise<StatsSummary>;
  GetStatisticsTotals(period: string, startDate: string, endDate: string): Promise<StatsTotals>;
  GetStatisticsPage(
    period: string,
    startDate: string,
    endDate: string,
    after: string,
    limit: number,
  ): Promise<StatsPage>;
  // The period summed per local hour, day or month, for the chart.
  GetSalesChart(period: string, startDate: string, endDate: string): Promise<SalesChart>;
  // The period's ten products by revenue and by profit, returns and damages taken off.
  GetTopProducts(period: string, startDate: string, endDate: string): Promise<TopProducts>;
  // A day of the PC's calendar, YYYY-MM-DD; empty for today.
  GetDayClose(day: string): Promise<DayClose>;
  GetClients(): Promise<Client[]>;
  SaveClient(name: string): Promise<Client>;
  UpdateClientName(id: number, name: string): Promise<null>;
  AddPayment(clientId: number, amount: number): Promise<null>;
  GetClientHistory(clientId: number): Promise<ClientHistoryResponse>;
  GetPrinterSettings(): Promise<PrinterSettings>;
  SavePrinterSettings(settings: PrinterSettings): Promise<PrinterSettings>;
  ListPrinters(): Promise<string[]>;
  PrintImage(image: RasterImage, job: PrintJob): Promise<null>;
  OpenDrawer(): Promise<null>;
  // The label scales' layouts, kept in the PC's settings.
  GetScaleLabels(): Promise<ScaleLayout[]>;
  SaveScaleLabels(layouts: ScaleLayout[]): Promise<ScaleLayout[]>;
  // The minimum stock of products without their own, kept in the PC's settings.
  GetDefaultMinStock(): Promise<number>;
  SaveDefaultMinStock(minimum: number): Promise<number>;
}

// Each operation's number of arguments. The type takes the counts from the signatures
// above and asks for every operation, so this and the interface cannot drift apart.
export const operationArity: { [K in keyof Backend]: Parameters<Backend[K]>['length'] } = {
  GetVersion: 0,
  ToggleFullscreen: 0,
  IsFullscreen: 0,
  GetCatalog: 0,
  GetProducts: 1,
  GetProductByBarcode: 1,
  SaveProduct: 1,
  DeleteProduct: 1,
  DeleteProducts: 1,
  UpdateQuickSellOrder: 1,
  ImportProducts: 2,
  ProcessSale: 3,
  UndoSale: 2,
  ProcessReturn: 3,
  RecordDamage: 3,
  SellProduct: 2,
  GetStatistics: 3,
  GetStatisticsTotals: 3,
  GetStatisticsPage: 5,
  GetSalesChart: 3,
  GetTopProducts: 3,
  GetDayClose: 1,
  GetClients: 0,
  SaveClient: 1,
  UpdateClientName: 2,
  AddPayment: 2,
  GetClientHistory: 1,
  GetPrinterSettings: 0,
  SavePrinterSettings: 1,
  ListPrinters: 0,
  PrintImage: 2,
  OpenDrawer: 0,
  GetScaleLabels: 0,
  SaveScaleLabels: 1,
  GetDefaultMinStock: 0,
  SaveDefaultMinStock: 1,
};

declare global {
  interface Window {
    // App rejects with the error text alone, CodedApp with the whole refusal.
    go: { main: { App: Backend; CodedApp: Backend } };
  }
}

// Looked up at each call, so a test can put its own backend in place.
export function backend(): Backend {
  return window.go.main.CodedApp;
}

// Why a call failed: the backend's English text, and for a refusal that has one its
// stable code and the values its message names. A failure without a code (the store's,
// one on the way) has the code ''.
export interface Refusal {
  text: string;
  code: string;
  params: Record<string, string>;
}

export function refusalOf(error: unknown): Refusal {
  if (typeof error === 'object' && error !== null && 'text' in error && typeof error.text === 'string') {
    const { code, params } = error as Partial<Refusal>;
    return {
      text: error.text,
      code: typeof code === 'string' ? code : '',
      params: typeof params === 'object' && params !== null ? params : {},
    };
  }
  return { text: error instanceof Error ? error.message : String(error), code: '', params: {} };
}

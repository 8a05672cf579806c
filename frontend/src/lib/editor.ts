// The product editor's rules, free of the page: what counts as a change, the profit
// figures, the barcode list and the in-store codes.

import { checkDigit } from './barcode';
import { roundHalfAway } from './format';
import type { Product, ProductInput } from './types';

// The form holds a product's own fields; number fields are null while cleared. The
// barcodes are edited as a list of their own.
export interface EditForm {
  id: number;
  name: string;
  cost_price: number | null;
  sell_price: number | null;
  in_quick_sell: boolean;
  is_weighable: boolean;
  track_stock: boolean;
  stock_qty: number | null;
  // Null while it takes the shop's default.
  min_stock: number | null;
  sort_order: number;
}

const formFields: (keyof EditForm)[] = [
  'id',
  'name',
  'cost_price',
  'sell_price',
  'in_quick_sell',
  'is_weighable',
  'track_stock',
  'stock_qty',
  'min_stock',
  'sort_order',
];

export function newProductForm(): EditForm {
  return {
    id: 0,
    name: '',
    cost_price: 0,
    sell_price: 0,
    in_quick_sell: false,
    is_weighable: false,
    track_stock: false,
    stock_qty: 0,
    min_stock: null,
    sort_order: -1,
  };
}

export function formOf(product: Product): EditForm {
  const form = newProductForm();
  for (const field of formFields) (form as unknown as Record<string, unknown>)[field] = product[field];
  form.min_stock = product.min_stock ?? null;
  return form;
}

// Compared by value: a cleared number differs from 0; a number typed back to its old
// value does not differ.
export function hasChanges(
  form: EditForm | null,
  snapshot: EditForm | null,
  barcodes: readonly string[],
  snapshotBarcodes: readonly string[],
): boolean {
  if (!form) return false;
  if (!snapshot) return true;
  if (formFields.some((field) => form[field] !== snapshot[field])) return true;
  return (
    barcodes.length !== snapshotBarcodes.length || barcodes.some((code, i) => code !== snapshotBarcodes[i])
  );
}

// Empty, cleared or unreadable number fields count as 0.
export function numberOf(value: number | null | undefined): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

export function profitPercent(form: EditForm | null): number {
  if (!form) return 0;
  const cost = numberOf(form.cost_price);
  const sell = numberOf(form.sell_price);
  if (cost > 0) return ((sell - cost) / cost) * 100;
  return sell > 0 ? 100 : 0;
}

// "Loss: -17%" below zero (the minus kept even when it rounds to 0), "25%" otherwise.
// The word is the same in every language.
export function profitIndicator(percent: number): { text: string; loss: boolean } {
  const magnitude = Math.round(Math.abs(percent));
  if (percent < 0) return { text: `Loss: -${magnitude}%`, loss: true };
  return { text: `${roundHalfAway(percent)}%`, loss: false };
}

// The percentage quoted by the price warning: the loss's size, halves rounded up.
export function lossPercent(percent: number): number {
  return Math.round(Math.abs(percent));
}

export function withBarcode(list: readonly string[], code: string): string[] {
  return list.includes(code) ? list.slice() : [...list, code];
}

// Removing a code drops every copy of it.
export function withoutBarcode(list: readonly string[], code: string): string[] {
  return list.filter((entry) => entry !== code);
}

// An in-store code for goods without a printed one: "20", the last 10 digits of the
// clock in milliseconds and the check digit, without which no scanner reads its label.
export function inStoreCode(nowMs: number): string {
  const body = '20' + String(Math.floor(nowMs) % 1e10).padStart(10, '0');
  return body + checkDigit(body);
}

// The record sent to SaveProduct: the name exactly as typed, cleared numbers as 0, and
// no sort_order (the backend places a product that joins the quick-sell panel last). A
// stored product carries the stock the form was loaded with (`loaded`, the snapshot).
export function productToSave(
  form: EditForm,
  barcodes: readonly string[],
  loaded: EditForm | null = null,
): ProductInput {
  const product: ProductInput = {
    id: form.id,
    name: form.name,
    cost_price: numberOf(form.cost_price),
    sell_price: numberOf(form.sell_price),
    barcodes: barcodes.slice(),
    in_quick_sell: form.in_quick_sell,
    is_weighable: form.is_weighable,
    track_stock: form.track_stock,
    stock_qty: numberOf(form.stock_qty),
    min_stock: minimumOf(form.min_stock),
  };
  if (form.id !== 0 && loaded !== null && loaded.id === form.id) {
    product.loaded_stock = numberOf(loaded.stock_qty);
  }
  return product;
}

// A cleared or unreadable minimum takes the shop's default.
function minimumOf(value: number | null): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

// The stock stepper's buttons step by 1, also for goods sold by weight, never below 0.
export function stepStock(quantity: number | null, step: 1 | -1): number {
  return Math.max(0, numberOf(quantity) + step);
}

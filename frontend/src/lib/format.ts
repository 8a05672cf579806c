// How the page writes amounts, prices and quantities.

// Half away from zero, as a shop keeper rounds (Math.round alone takes -2.5 to -2).
// Never -0: a sum of decimal amounts can land a hair below zero (-1e-14), and that
// reads 0 DA, not -0 DA.
export function roundHalfAway(value: number): number {
  return Math.sign(value) * Math.round(Math.abs(value)) || 0;
}

// A whole number of dinars.
export function formatAmount(value: number): string {
  return `${roundHalfAway(value)} DA`;
}

// A price as typed: the shortest decimal text that reads back as the same number.
export function formatPrice(value: number | null | undefined): string {
  return `${value ?? 0} DA`;
}

// Whole quantities without decimals, weights with exactly three.
export function formatQuantity(quantity: number): string {
  return Number.isInteger(quantity) ? String(quantity) : quantity.toFixed(3);
}

// How amounts and quantities are written on screen.

// Halves round away from zero, in both directions.
export function roundHalfAway(value: number): number {
  return Math.sign(value) * Math.round(Math.abs(value));
}

// An amount in whole dinars, as the total button and the line amounts show it.
export function formatAmount(value: number): string {
  return `${roundHalfAway(value)} DA`;
}

// A whole quantity as is, any other with exactly three decimals.
export function formatQuantity(quantity: number, weighable: boolean): string {
  const text = Number.isInteger(quantity) ? String(quantity) : quantity.toFixed(3);
  return weighable ? `${text} KG` : text;
}

// A price as typed: the shortest decimal text that reads back as the same number.
export function formatPrice(value: number | null | undefined): string {
  return `${value ?? 0} DA`;
}

// How amounts and quantities are written on screen.

// Halves round away from zero, in both directions.
export function roundHalfAway(value: number): number {
  return Math.sign(value) * Math.round(Math.abs(value));
}

// An amount rounded to the centime; float noise (1540.1000000000001) goes.
export function toCentimes(value: number): number {
  const centimes = roundHalfAway(value * 100) / 100;
  return centimes === 0 ? 0 : centimes;
}

// Money as the till, its receipts and its sheets show it: whole dinars when whole,
// otherwise with its two decimals, so that a line of 220.25 never reads as "220 DA" and a
// balance of 0.10 never as a settled "0 DA".
export function formatMoney(value: number): string {
  return `${moneyNumber(value)} DA`;
}

// A left-to-right piece (an amount with its "DA") inside a sentence of any direction: the
// isolate marks keep an Arabic sentence from reordering "38 DA" around its own words.
export function isolated(text: string): string {
  return `\u2066${text}\u2069`;
}

// The number alone, for texts that put their own currency after it.
export function moneyNumber(value: number): string {
  const centimes = toCentimes(value);
  return Number.isInteger(centimes) ? String(centimes) : centimes.toFixed(2);
}

// A whole quantity as is, any other with exactly three decimals.
export function formatQuantity(quantity: number, weighable: boolean): string {
  const text = Number.isInteger(quantity) ? String(quantity) : quantity.toFixed(3);
  return weighable ? `${text} KG` : text;
}

// A price as money; one typed finer than the centime keeps its decimals rather than
// showing another price.
export function formatPrice(value: number | null | undefined): string {
  const price = value ?? 0;
  return toCentimes(price) === price ? formatMoney(price) : `${price} DA`;
}

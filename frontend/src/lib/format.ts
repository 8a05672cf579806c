// How amounts and quantities are written on screen.

// Halves round away from zero, in both directions.
export function roundHalfAway(value: number): number {
  return Math.sign(value) * Math.round(Math.abs(value));
}

// An amount in whole dinars, as the total button and the line amounts show it.
export function formatAmount(value: number): string {
  return `${roundHalfAway(value)} DA`;
}

// An amount rounded to the centime; float noise (1540.1000000000001) goes.
export function toCentimes(value: number): number {
  const centimes = roundHalfAway(value * 100) / 100;
  return centimes === 0 ? 0 : centimes;
}

// An amount of money owed or paid: whole dinars when whole, otherwise with its two
// decimals, so that a balance of 0.10 never reads as a settled "0 DA".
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

// A price as typed: the shortest decimal text that reads back as the same number.
export function formatPrice(value: number | null | undefined): string {
  return `${value ?? 0} DA`;
}

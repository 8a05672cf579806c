// What the till and the product editor take as a barcode. EAN-13 codes are taken as
// printed, whatever their check digit, since in-store codes and older labels never had
// it checked; a 12-digit UPC-A code is the same article as its EAN-13 form with a
// leading 0, so it is looked up and stored in that form; an 8-digit code is an EAN-8 and
// must carry its check digit, which also keeps a mistyped short number out.

export type BarcodeFault = 'not_digits' | 'length' | 'check_digit';
export type BarcodeReading = { code: string; fault?: undefined } | { code?: undefined; fault: BarcodeFault };

// The GS1 check digit of the digits before it: from the right they weigh 3, 1, 3, ...
export function checkDigit(body: string): number {
  let sum = 0;
  for (let i = body.length - 1, weight = 3; i >= 0; i--, weight = 4 - weight) sum += Number(body[i]) * weight;
  return (10 - (sum % 10)) % 10;
}

export function hasRightCheckDigit(code: string): boolean {
  return checkDigit(code.slice(0, -1)) === Number(code[code.length - 1]);
}

export function readBarcode(text: string): BarcodeReading {
  if (!/^\d+$/.test(text)) return { fault: 'not_digits' };
  if (text.length === 13) return { code: text };
  if (text.length === 12) return { code: '0' + text };
  if (text.length === 8) return hasRightCheckDigit(text) ? { code: text } : { fault: 'check_digit' };
  return { fault: 'length' };
}

// The digit row of a French (AZERTY) keyboard without Shift, 0 to 9: what a scanner set
// to the US layout types there.
const AZERTY_DIGIT_ROW = 'à&é"\'(-è_ç';

// A text typed on that row read back as its digits; null when some character is on no
// digit key (digits themselves count as typed with Shift).
export function digitsOfDigitRow(text: string): string | null {
  let digits = '';
  for (const char of text) {
    const index = AZERTY_DIGIT_ROW.indexOf(char);
    if (index >= 0) digits += String(index);
    else if (/^\d$/.test(char)) digits += char;
    else return null;
  }
  return digits;
}

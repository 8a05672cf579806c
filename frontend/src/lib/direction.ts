// The direction a text is laid out in, decided as dir="auto" decides it: by its first
// strong character. A product named "ماء معدني Elio 1.5 لتر" reads right to left on a
// French receipt, and "Lait (لبن)" left to right on an Arabic one.

// Letters of the right-to-left scripts; every other letter is left to right.
const RIGHT_TO_LEFT =
  /[\p{Script=Arabic}\p{Script=Hebrew}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Samaritan}\p{Script=Mandaic}\p{Script=Adlam}]/u;
const LETTER = /\p{L}/u;

const ISOLATE_OPENS = ['\u2066', '\u2067', '\u2068'];
const ISOLATE_CLOSE = '\u2069';
// The invisible marks that are strong characters of their own.
const RIGHT_TO_LEFT_MARKS = ['\u200f', '\u061c'];
const LEFT_TO_RIGHT_MARK = '\u200e';

// 'rtl' or 'ltr', or null for a text without a strong character (a number, a code), which
// takes the direction around it. What an isolate holds (the amounts a receipt isolates)
// does not count, as in the browser.
export function textDirection(text: string): 'ltr' | 'rtl' | null {
  let depth = 0;
  for (const ch of text) {
    if (ISOLATE_OPENS.includes(ch)) depth += 1;
    else if (ch === ISOLATE_CLOSE) depth = Math.max(0, depth - 1);
    else if (depth > 0) continue;
    else if (RIGHT_TO_LEFT_MARKS.includes(ch)) return 'rtl';
    else if (ch === LEFT_TO_RIGHT_MARK) return 'ltr';
    else if (LETTER.test(ch)) return RIGHT_TO_LEFT.test(ch) ? 'rtl' : 'ltr';
  }
  return null;
}

// The text with a mark of its own direction just outside each bracket: "Lait Candia (لبن)
// 1L". A browser pairs the brackets and keeps them and the digits after them in the name's
// direction; an engine without that rule (WebKitGTK's canvas) turns "(لبن) 1" around with
// the Arabic word and prints "Lait Candia (1 (لبنL". The marks, which every engine knows,
// give the same order as the screen.
export function withBracketMarks(text: string, direction: 'ltr' | 'rtl'): string {
  const mark = direction === 'ltr' ? LEFT_TO_RIGHT_MARK : RIGHT_TO_LEFT_MARKS[0]!;
  return text.replace(/[([{]/gu, (open) => mark + open).replace(/[)\]}]/gu, (close) => close + mark);
}

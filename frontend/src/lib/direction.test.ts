import { describe, expect, it } from 'vitest';
import { textDirection, withBracketMarks } from './direction';

describe('a text’s direction, from its first strong character', () => {
  it.each([
    ['ماء معدني Elio 1.5 لتر', 'rtl'],
    ['لحم غنم (ميزان)', 'rtl'],
    ['Eau minérale إيليو', 'ltr'],
    ['Lait (لبن)', 'ltr'],
    // Numbers, codes and brackets do not decide: the first letter does.
    ['1.5 L ماء', 'ltr'],
    ['(500) عدس', 'rtl'],
    ['6130000000002', null],
    ['', null],
    ['  ', null],
    // An isolated amount at the start leaves the decision to the words after it.
    ['\u2066160 DA\u2069 المجموع', 'rtl'],
    ['\u2067مرحبا\u2069 Total', 'ltr'],
    // The invisible marks are strong.
    ['\u200f123', 'rtl'],
    ['\u200e123', 'ltr'],
    ['שלום', 'rtl'],
    ['Ωmega', 'ltr'],
    ['éte', 'ltr'],
  ])('%j is %s', (text, direction) => {
    expect(textDirection(text)).toBe(direction);
  });
});

describe('bracket marks', () => {
  it.each([
    ['Lait Candia (لبن) 1L', 'ltr', 'Lait Candia \u200e(لبن)\u200e 1L'],
    ['لحم غنم (ميزان)', 'rtl', 'لحم غنم \u200f(ميزان)\u200f'],
    ['Riz [5 kg] {promo}', 'ltr', 'Riz \u200e[5 kg]\u200e \u200e{promo}\u200e'],
    ['Sucre 1 kg', 'ltr', 'Sucre 1 kg'],
  ] as const)('%s', (text, direction, marked) => expect(withBracketMarks(text, direction)).toBe(marked));
});

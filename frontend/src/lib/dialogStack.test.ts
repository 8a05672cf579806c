import { describe, expect, it } from 'vitest';
import { DialogStack } from './dialogStack';

// Places are numbers standing for document positions.
function stackOf(places: number[]) {
  const closed: number[] = [];
  const stack = new DialogStack<number>((a, b) => a > b);
  const release = places.map((place) => stack.open(place, () => closed.push(place)));
  return { stack, closed, release };
}

describe('DialogStack', () => {
  it.each([
    { places: [3], top: 3 },
    { places: [1, 2], top: 2 },
    // A dialog that opens later but stands earlier in the document lies below.
    { places: [5, 2], top: 5 },
    { places: [2, 7, 4], top: 7 },
  ])('Escape closes the dialog on top of $places', ({ places, top }) => {
    const { stack, closed } = stackOf(places);
    stack.closeTop();
    expect(closed).toEqual([top]);
  });

  it('forgets a dialog once it is gone, and does nothing when none is open', () => {
    const { stack, closed, release } = stackOf([1, 2]);
    release[1]();
    stack.closeTop();
    expect(closed).toEqual([1]);
    release[0]();
    expect(stack.isOpen).toBe(false);
    stack.closeTop();
    expect(closed).toEqual([1]);
  });
});

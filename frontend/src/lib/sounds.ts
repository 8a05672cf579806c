// The till's two short sounds, made with the Web Audio API so that no sound file ships:
// a low double buzz for a refused scan, a bright rising pair for a finished sale.

export type SoundKind = 'refused' | 'sold';

interface Note {
  hz: number;
  at: number;
  length: number;
  wave: OscillatorType;
}

export const tunes: Record<SoundKind, Note[]> = {
  refused: [
    { hz: 220, at: 0, length: 0.12, wave: 'square' },
    { hz: 180, at: 0.16, length: 0.16, wave: 'square' },
  ],
  sold: [
    { hz: 880, at: 0, length: 0.08, wave: 'sine' },
    { hz: 1320, at: 0.09, length: 0.14, wave: 'sine' },
  ],
};

const VOLUME = 0.15;

export class Sounds {
  readonly #enabled: () => boolean;
  #context: AudioContext | null = null;

  constructor(enabled: () => boolean) {
    this.#enabled = enabled;
  }

  play = (kind: SoundKind): void => {
    if (!this.#enabled() || typeof AudioContext === 'undefined') return;
    try {
      // One context for the page's life: browsers limit how many may exist.
      this.#context ??= new AudioContext();
      const context = this.#context;
      if (context.state === 'suspended') void context.resume();
      const start = context.currentTime + 0.01;
      for (const note of tunes[kind]) {
        const oscillator = context.createOscillator();
        const gain = context.createGain();
        oscillator.type = note.wave;
        oscillator.frequency.value = note.hz;
        // A short fade at each end keeps the note from clicking.
        const from = start + note.at;
        const to = from + note.length;
        gain.gain.setValueAtTime(0, from);
        gain.gain.linearRampToValueAtTime(VOLUME, from + 0.01);
        gain.gain.setValueAtTime(VOLUME, to - 0.02);
        gain.gain.linearRampToValueAtTime(0, to);
        oscillator.connect(gain).connect(context.destination);
        oscillator.start(from);
        oscillator.stop(to);
      }
    } catch {
      // A machine without sound output still sells.
    }
  };
}

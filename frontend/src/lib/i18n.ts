import { messages, type Lang, type TextKey } from './messages';

export type Params = Record<string, string | number>;

// The lookup as the page's components receive it: keys are checked by the compiler.
export type Translate = (key: TextKey, params?: Params) => string;

// The text of a key in a language: the language's own text, else the English one, else
// the key itself. Each placeholder of `params` replaces its first occurrence only.
export function translate(lang: string, key: string, params?: Params): string {
  const tables = messages as Record<string, Record<string, string> | undefined>;
  let text = tables[lang]?.[key] || tables.en?.[key] || key;
  if (params) {
    for (const [name, value] of Object.entries(params)) {
      text = text.replace(`{${name}}`, () => String(value));
    }
  }
  return text;
}

// How each language names itself in the language list; unknown codes read as English.
export const languageNames: Record<Lang, string> = { ar: 'العربية', fr: 'Français', en: 'English' };
export const languageOrder: Lang[] = ['ar', 'fr', 'en'];

export function languageName(code: string): string {
  return languageNames[code as Lang] ?? languageNames.en;
}

import { describe, expect, it } from 'vitest';
import { translate, type Translate } from './i18n';
import { refusalMessage } from './refusals';

const inLanguage =
  (lang: string): Translate =>
  (key, params) =>
    translate(lang, key, params);

describe('the receipt printer’s reasons', () => {
  it.each([
    [
      'printer_not_printer',
      { printer: '/etc/passwd' },
      'en',
      'The receipt printer /etc/passwd is neither a printer’s device nor a file for receipts (a name ending in .bin or .prn).',
    ],
    [
      'printer_own_folder',
      { folder: '/home/shop/.config/tallyforge', printer: '/home/shop/.config/tallyforge/r.bin' },
      'fr',
      "L'imprimante de tickets /home/shop/.config/tallyforge/r.bin est dans un dossier du programme, /home/shop/.config/tallyforge : choisissez un dossier à part pour les tickets.",
    ],
    [
      'printer_foreign_file',
      { printer: 'C:\\Shop\\notes.bin' },
      'ar',
      'طابعة الوصولات \u2066C:\\Shop\\notes.bin\u2069 ملف يحتوي على غير الوصولات، وقد تُرك كما هو.',
    ],
    [
      'printer_busy',
      { count: '4' },
      'fr',
      "L'imprimante de tickets a déjà 4 travaux en cours : celui-ci n'a pas été envoyé. Réessayez quand ils seront terminés.",
    ],
    ['printer_timeout', { seconds: '15' }, 'en', 'The printer did not answer within 15 s.'],
    // The print service's own words follow as they came.
    [
      'printer_stopped',
      { reasons: 'Paused, paused', printer: 'Receipts' },
      'en',
      'The printer “Receipts” is stopped: Paused, paused',
    ],
    ['printer_stopped', { reasons: '', printer: 'Receipts' }, 'fr', "L'imprimante « Receipts » est arrêtée"],
    [
      'printer_not_accepting',
      { reasons: '', printer: 'Cuisine' },
      'ar',
      'الطابعة «\u2066Cuisine\u2069» لا تقبل المهام',
    ],
    // The system's own words, quoted in the page's sentence.
    [
      'printer_cannot_open',
      { reason: 'No such file or directory', printer: '/dev/usb/lp0' },
      'fr',
      "L'imprimante de tickets /dev/usb/lp0 ne peut pas être ouverte (le système dit : « No such file or directory »).",
    ],
    [
      'printer_refused',
      { reason: 'Unsupported document-format', printer: 'Receipts' },
      'ar',
      'رفضت الطابعة «\u2066Receipts\u2069» الوصل (تقول خدمة الطباعة: «\u2066Unsupported document-format\u2069»).',
    ],
    // A name or a reason that looks like a placeholder is kept whole.
    [
      'printer_own_folder',
      { folder: '/srv/x', printer: '/tmp/{folder}.bin' },
      'en',
      'The receipt printer /tmp/{folder}.bin is in the program’s own folder /srv/x: choose a folder of its own for the receipts.',
    ],
    [
      'printer_write_failed',
      { reason: '{printer}', printer: '/dev/ttyS0' },
      'en',
      'The receipt printer /dev/ttyS0 stopped taking the receipt (the system says: “{printer}”).',
    ],
  ])('%s %j (%s)', (code, params, lang, shown) => {
    expect(refusalMessage({ text: 'the backend’s text', code, params }, inLanguage(lang))).toBe(shown);
  });
});

import { describe, expect, it } from 'vitest';
import { translate, type Translate } from './i18n';
import { printerReason } from './printerReasons';

const inLanguage =
  (lang: string): Translate =>
  (key, params) =>
    translate(lang, key, params);

describe('the receipt printer’s reasons', () => {
  it.each([
    [
      "the receipt printer /etc/passwd is neither a printer's device nor a file for receipts, whose name ends in .bin or .prn",
      'en',
      'The receipt printer /etc/passwd is neither a printer’s device nor a file for receipts (a name ending in .bin or .prn).',
    ],
    [
      "the receipt printer /home/shop/.config/tallyforge/r.bin is in the program's own folder /home/shop/.config/tallyforge: choose a folder of its own for the receipts",
      'fr',
      "L'imprimante de tickets /home/shop/.config/tallyforge/r.bin est dans un dossier du programme, /home/shop/.config/tallyforge : choisissez un dossier à part pour les tickets.",
    ],
    [
      'the receipt printer C:\\Shop\\notes.bin is a file that holds something else than receipts, which is left as it is',
      'ar',
      'طابعة الوصولات \u2066C:\\Shop\\notes.bin\u2069 ملف يحتوي على غير الوصولات، وقد تُرك كما هو.',
    ],
    [
      'the receipt printer already has 4 jobs under way: this one was not sent; try again once they are done',
      'fr',
      "L'imprimante de tickets a déjà 4 travaux en cours : celui-ci n'a pas été envoyé. Réessayez quand ils seront terminés.",
    ],
    // The print service's own words stay as they came.
    [
      'the printer "Receipts" is stopped: Paused, paused',
      'en',
      'The printer “Receipts” is stopped: Paused, paused',
    ],
    ['the printer "Receipts" is stopped', 'fr', "L'imprimante « Receipts » est arrêtée"],
    ['the printer "Cuisine" does not accept jobs', 'ar', 'الطابعة «\u2066Cuisine\u2069» لا تقبل المهام'],
    // A name that looks like a placeholder is kept whole.
    [
      "the receipt printer /tmp/{folder}.txt is neither a printer's device nor a file for receipts, whose name ends in .bin or .prn",
      'en',
      'The receipt printer /tmp/{folder}.txt is neither a printer’s device nor a file for receipts (a name ending in .bin or .prn).',
    ],
  ])('%s (%s)', (reason, lang, shown) => {
    expect(printerReason(reason, inLanguage(lang))).toBe(shown);
  });

  it('shows any other reason as it came', () => {
    const reason = 'the receipt printer /dev/usb/lp0 cannot be opened: No such file or directory';
    expect(printerReason(reason, inLanguage('fr'))).toBe(reason);
  });
});

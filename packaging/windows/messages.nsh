; The installer's own texts, in the three languages of the program's page. NSIS's
; language files bring the rest (buttons, page titles).

LangString DesktopShortcut ${LANG_ENGLISH} "Desktop shortcut"
LangString DesktopShortcut ${LANG_FRENCH} "Raccourci sur le bureau"
LangString DesktopShortcut ${LANG_ARABIC} "اختصار على سطح المكتب"

LangString ProgramRunning ${LANG_ENGLISH} "${PRODUCT} is open. Close its window, then press Retry."
LangString ProgramRunning ${LANG_FRENCH} "${PRODUCT} est ouvert. Fermez sa fenêtre, puis cliquez sur Réessayer."
LangString ProgramRunning ${LANG_ARABIC} "${PRODUCT} مفتوح. أغلق نافذته، ثم اضغط على «إعادة المحاولة»."

LangString ProgramStillRunning ${LANG_ENGLISH} "${PRODUCT} is still open: close it, then start again."
LangString ProgramStillRunning ${LANG_FRENCH} "${PRODUCT} est encore ouvert : fermez-le, puis recommencez."
LangString ProgramStillRunning ${LANG_ARABIC} "ما زال ${PRODUCT} مفتوحًا: أغلقه، ثم أعد المحاولة."

LangString WebView2Missing ${LANG_ENGLISH} "${PRODUCT} needs the Microsoft Edge WebView2 Runtime, version ${WEBVIEW2_OLDEST} or newer, and it is not installed on this computer.$\r$\n$\r$\nThe installation goes on; ${PRODUCT} opens once the runtime is installed. Open Microsoft's download page now?"
LangString WebView2Missing ${LANG_FRENCH} "${PRODUCT} a besoin de Microsoft Edge WebView2 Runtime, version ${WEBVIEW2_OLDEST} ou plus récente, qui n'est pas installé sur cet ordinateur.$\r$\n$\r$\nL'installation continue ; ${PRODUCT} s'ouvrira une fois le runtime installé. Ouvrir maintenant la page de téléchargement de Microsoft ?"
LangString WebView2Missing ${LANG_ARABIC} "يحتاج ${PRODUCT} إلى Microsoft Edge WebView2 Runtime، الإصدار ${WEBVIEW2_OLDEST} أو أحدث، وهو غير مثبّت على هذا الحاسوب.$\r$\n$\r$\nيستمر التثبيت، وسيفتح ${PRODUCT} بعد تثبيته. هل تريد فتح صفحة التنزيل من Microsoft الآن؟"

LangString WebView2Old ${LANG_ENGLISH} "${PRODUCT} needs the Microsoft Edge WebView2 Runtime, version ${WEBVIEW2_OLDEST} or newer; this computer has version $R1.$\r$\n$\r$\nThe installation goes on; ${PRODUCT} opens once the runtime is updated. Open Microsoft's download page now?"
LangString WebView2Old ${LANG_FRENCH} "${PRODUCT} a besoin de Microsoft Edge WebView2 Runtime, version ${WEBVIEW2_OLDEST} ou plus récente ; cet ordinateur a la version $R1.$\r$\n$\r$\nL'installation continue ; ${PRODUCT} s'ouvrira une fois le runtime mis à jour. Ouvrir maintenant la page de téléchargement de Microsoft ?"
LangString WebView2Old ${LANG_ARABIC} "يحتاج ${PRODUCT} إلى Microsoft Edge WebView2 Runtime، الإصدار ${WEBVIEW2_OLDEST} أو أحدث، والإصدار المثبّت على هذا الحاسوب هو $R1.$\r$\n$\r$\nيستمر التثبيت، وسيفتح ${PRODUCT} بعد تحديثه. هل تريد فتح صفحة التنزيل من Microsoft الآن؟"

LangString UninstallTitle ${LANG_ENGLISH} "Uninstall ${PRODUCT}"
LangString UninstallTitle ${LANG_FRENCH} "Désinstaller ${PRODUCT}"
LangString UninstallTitle ${LANG_ARABIC} "إزالة ${PRODUCT}"

LangString UninstallSubtitle ${LANG_ENGLISH} "Remove ${PRODUCT} from this computer."
LangString UninstallSubtitle ${LANG_FRENCH} "Retirer ${PRODUCT} de cet ordinateur."
LangString UninstallSubtitle ${LANG_ARABIC} "إزالة ${PRODUCT} من هذا الحاسوب."

LangString DataKept ${LANG_ENGLISH} "${PRODUCT} will be removed from $INSTDIR.$\r$\n$\r$\nThe shop's data stays on this computer for a later installation: the sales, products, clients and backups in ${DATA_FOLDER}, the settings and the passphrase in ${SETTINGS_FOLDER}."
LangString DataKept ${LANG_FRENCH} "${PRODUCT} sera retiré de $INSTDIR.$\r$\n$\r$\nLes données du magasin restent sur cet ordinateur pour une prochaine installation : les ventes, produits, clients et sauvegardes dans ${DATA_FOLDER}, les réglages et la phrase secrète dans ${SETTINGS_FOLDER}."
LangString DataKept ${LANG_ARABIC} "ستتم إزالة ${PRODUCT} من $INSTDIR.$\r$\n$\r$\nتبقى بيانات المتجر على هذا الحاسوب لتثبيت لاحق: المبيعات والمنتجات والزبائن والنسخ الاحتياطية في ${DATA_FOLDER}، والإعدادات وعبارة المرور في ${SETTINGS_FOLDER}."

LangString DeleteData ${LANG_ENGLISH} "Also delete the shop's data: sales, products, clients and backups"
LangString DeleteData ${LANG_FRENCH} "Supprimer aussi les données du magasin : ventes, produits, clients et sauvegardes"
LangString DeleteData ${LANG_ARABIC} "احذف أيضًا بيانات المتجر: المبيعات والمنتجات والزبائن والنسخ الاحتياطية"

LangString DeleteDataConfirm ${LANG_ENGLISH} "Every sale, product, client and backup of the shop on this computer will be deleted for good. Backups in a second folder, such as a USB stick, are not touched.$\r$\n$\r$\nDelete the shop's data?"
LangString DeleteDataConfirm ${LANG_FRENCH} "Toutes les ventes, tous les produits, clients et sauvegardes du magasin sur cet ordinateur seront supprimés définitivement. Les sauvegardes d'un second dossier, comme une clé USB, ne sont pas touchées.$\r$\n$\r$\nSupprimer les données du magasin ?"
LangString DeleteDataConfirm ${LANG_ARABIC} "ستُحذف نهائيًا كل مبيعات المتجر ومنتجاته وزبائنه ونسخه الاحتياطية على هذا الحاسوب. لا تُمسّ النسخ الاحتياطية الموجودة في مجلد ثانٍ، مثل مفتاح USB.$\r$\n$\r$\nهل تريد حذف بيانات المتجر؟"

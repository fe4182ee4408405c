#pragma once
// Qt's own texts (file, colour, input and print dialogs, standard buttons) in the program's
// language: Chinese, as every text of this program, unless the system asks for another Chinese.

#include <QLocale>

class QCoreApplication;

namespace ui {

// The locale Qt's texts are loaded for: the system's when it is Chinese, otherwise zh_CN.
QLocale TranslationLocale(const QLocale& system);
// Installs Qt's translations for the locale from Qt's translation folder; false when none was found
// (the dialogs then stay in English).
bool InstallQtTranslations(QCoreApplication& application, const QLocale& locale);

}  // namespace ui

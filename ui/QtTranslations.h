#pragma once
// Qt's own texts (file, colour, input and print dialogs, standard buttons) in the program's
// language: Chinese, as every text of this program, unless the system asks for another Chinese.

#include <QLocale>

class QCoreApplication;

namespace ui {

// The locale Qt's texts are loaded for: the system's when it is Chinese, otherwise zh_CN.
QLocale TranslationLocale(const QLocale& system);
// Installs Qt's translations for the locale from Qt's translation folder, with the few texts of the
// file dialog that Qt's Chinese files lack ("Folder", "File"), and makes the locale the default;
// false when Qt's translations were not found (the dialogs then stay mostly in English).
bool InstallQtTranslations(QCoreApplication& application, const QLocale& locale);
// Before the application object: Qt's file dialog writes dates in the system's time locale and
// sizes in the system locale's language, so a system whose dates or language are not Chinese gets
// Chinese ones (LC_TIME, LANGUAGE). Other settings stay the user's.
void PreferChineseDates();

}  // namespace ui

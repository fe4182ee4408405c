#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

// The file type column of Qt's file dialog: its Chinese file has no entries for these texts.
class TFileTypeTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (std::strcmp(context, "QAbstractFileIconProvider") != 0 || sourceText == nullptr) {
            return {};
        }
        static const struct {
            const char* source;
            const char* chinese;
        } texts[] = {{"Folder", "文件夹"}, {"File", "文件"},  {"%1 File", "%1 文件"},
                     {"Drive", "驱动器"},  {"Alias", "替身"}, {"Shortcut", "快捷方式"},
                     {"Unknown", "未知"}};
        for (const auto& text : texts) {
            if (std::strcmp(sourceText, text.source) == 0) {
                return QString::fromUtf8(text.chinese);
            }
        }
        return {};
    }
};

bool IsChinese(const char* value) {
    return value != nullptr && std::strncmp(value, "zh", 2) == 0;
}

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

}  // namespace

QLocale TranslationLocale(const QLocale& system) {
    return system.language() == QLocale::Chinese ? system : QLocale(QLocale::Chinese, QLocale::China);
}

bool InstallQtTranslations(QCoreApplication& application, const QLocale& locale) {
    QLocale::setDefault(locale);
    // Installed first, so it is asked last: only for what Qt's own files leave untranslated.
    if (locale.language() == QLocale::Chinese) {
        QCoreApplication::installTranslator(new TFileTypeTexts(&application));
    }
    // "qt" pulls in qtbase and the other modules' files of the same locale.
    auto* translator = new QTranslator(&application);
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void PreferChineseDates() {
    const char* all = std::getenv("LC_ALL");
    if (IsSet(all)) {
        if (IsChinese(all)) {
            return;
        }
        // LC_ALL outranks LC_TIME: its value moves to LANG, which still governs everything else.
        ::setenv("LANG", all, 1);
        ::unsetenv("LC_ALL");
    }
    const char* time = std::getenv("LC_TIME");
    if (!IsChinese(IsSet(time) ? time : std::getenv("LANG"))) {
        ::setenv("LC_TIME", "zh_CN.UTF-8", 1);
    }
    // File sizes ("93 字节") come from the language of Qt's system locale, which Qt takes from
    // LANGUAGE first; the C library reads it only for messages, and only under a locale other than C.
    if (!IsChinese(std::getenv("LANGUAGE"))) {
        ::setenv("LANGUAGE", "zh_CN", 1);
    }
}

}  // namespace ui

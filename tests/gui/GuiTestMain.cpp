// One QApplication for every GUI test, on the offscreen platform unless another one is chosen.

#include <gtest/gtest.h>

#include <QApplication>

#include "ui/QtTranslations.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // As the program starts: Qt's dialogs write Chinese dates.
    ui::PreferChineseDates();
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("墨禾问卷在线"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

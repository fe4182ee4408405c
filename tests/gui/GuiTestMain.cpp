// One QApplication for every GUI test, on the offscreen platform unless another one is chosen.

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("墨禾问卷在线"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Checks the console's address QR panel: the code a scanner decodes from it and the text beside it
 * follow the IP and port boxes, while an unusable or loopback address leaves no code, a disabled
 * full-screen button and a message instead. The full-screen window must show a scannable code
 * filling the screen and close on Escape. Scan saves a grab of the widget as it is drawn and
 * decodes that image, so the tests read what is really painted. The table test drives AddressForQr
 * directly with a fixed list of machine addresses.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "console/AddressQrPanel.h"
#include "console/FrmAddressQr.h"
#include "console/ServiceSettings.h"
#include "tests/gui/support/ConsoleFixture.h"
#include "tests/support/QrDecoder.h"
#include "ui/testing/Find.h"

using guitest::ConsoleFixture;

using ui::testing::Find;

namespace {

// What a phone's scanner reads from the widget as it is drawn.
std::vector<std::string> Scan(QWidget& widget, const std::string& folder) {
    // Every scan overwrites the same qr.png in the test folder, so a scan only sees the widget
    // grabbed just before it.
    const std::string path = folder + "qr.png";
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(path), "PNG"));
    return testsupport::DecodeQrImage(path);
}

}  // namespace

TEST_F(ConsoleFixture, TheQrCodeCarriesTheAddressAndPortOfTheBoxes) {
    auto& form = Console({"10.0.0.2", 8080, "Default", false, "", "", ""});
    auto* txtPort = Find<QLineEdit>(&form, "txtPort");
    auto* panel = form.findChild<console::TAddressQrPanel*>("pnlAddressQr");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Scan(*Find<QLabel>(panel, "imgQr"), folder.Folder()),
              std::vector<std::string>{"http://10.0.0.2:8080/"});
    EXPECT_EQ(Find<QLabel>(panel, "lblAddress")->text().toStdString(), "http://10.0.0.2:8080/");

    // Port 80 is left out of the http URL, and index 0 of selIP holds 192.168.1.5.
    txtPort->setText("80");
    Find<QComboBox>(&form, "selIP")->setCurrentIndex(0);
    EXPECT_EQ(Scan(*Find<QLabel>(panel, "imgQr"), folder.Folder()),
              std::vector<std::string>{"http://192.168.1.5/"});
    EXPECT_EQ(Find<QLabel>(panel, "lblAddress")->text().toStdString(), "http://192.168.1.5/");

    // While the boxes hold nothing the service could take, there is no code to scan.
    txtPort->setText("70000");
    // 70000 is above the highest TCP port, so no code is drawn.
    EXPECT_TRUE(Scan(*Find<QLabel>(panel, "imgQr"), folder.Folder()).empty());
    EXPECT_FALSE(Find<QToolButton>(panel, "btnFullScreen")->isEnabled());
    EXPECT_EQ(Find<QLabel>(panel, "lblAddress")->text().toStdString(), "地址或端口无效");
    txtPort->setText("81");
    // An incomplete address while typing gives an empty address; leaving the box through selIPExit
    // brings back a usable one, here the LAN address with the new port 81.
    Find<QComboBox>(&form, "selIP")->setEditText("1.2.3");
    EXPECT_TRUE(panel->Address().empty());
    form.selIPExit();
    EXPECT_EQ(panel->Address(), "http://192.168.1.5:81/");
}

TEST_F(ConsoleFixture, TheLoopbackAddressGetsNoCodeButTheReasonAndWhatToChoose) {
    auto& form = Console({"10.0.0.2", 8080, "Default", false, "", "", ""});
    auto* panel = form.findChild<console::TAddressQrPanel*>("pnlAddressQr");
    ASSERT_NE(panel, nullptr);
    Find<QComboBox>(&form, "selIP")->setEditText("127.0.0.1");
    EXPECT_TRUE(Scan(*Find<QLabel>(panel, "imgQr"), folder.Folder()).empty());
    EXPECT_FALSE(Find<QToolButton>(panel, "btnFullScreen")->isEnabled());
    const std::string said = Find<QLabel>(panel, "lblAddress")->text().toStdString();
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // the loopback explanation.
    EXPECT_EQ(said.rfind("手机无法访问 127.0.0.1", 0), 0u) << said;
    EXPECT_NE(said.find("局域网地址"), std::string::npos) << said;
}

TEST_F(ConsoleFixture, TheFullScreenCodeScansAndEscapeClosesIt) {
    auto& form = Console({"192.168.1.5", 8080, "Default", false, "", "", ""});
    auto* panel = form.findChild<console::TAddressQrPanel*>("pnlAddressQr");
    ASSERT_NE(panel, nullptr);
    Find<QToolButton>(panel, "btnFullScreen")->click();
    // A QPointer turns null when the window is deleted, which is how the end of the test sees
    // Escape close and destroy it; WaitUntil keeps checking since neither showing nor deleting
    // need be done when the call returns.
    QPointer<console::TfrmAddressQr> window = panel->findChild<console::TfrmAddressQr*>("frmAddressQr");
    ASSERT_FALSE(window.isNull());
    ASSERT_TRUE(guitest::WaitUntil([&] { return window->isVisible() && window->isFullScreen(); }));
    EXPECT_EQ(window->size(), window->screen()->size());
    EXPECT_EQ(Scan(*window, folder.Folder()), std::vector<std::string>{"http://192.168.1.5:8080/"});
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(guitest::WaitUntil([&] { return window.isNull(); }));
}

TEST(AddressQrPanel, ANewPanelOffersNoCodeUntilItHasAnAddress) {
    console::TAddressQrPanel panel;
    EXPECT_TRUE(Find<QLabel>(&panel, "imgQr")->pixmap().isNull());
    EXPECT_EQ(Find<QLabel>(&panel, "lblAddress")->text().toStdString(), "地址或端口无效");
    EXPECT_FALSE(Find<QToolButton>(&panel, "btnFullScreen")->isEnabled());
}

TEST(ServiceSettings, AddressForQrTableOfCases) {
    const std::vector<std::string> machine{"127.0.0.1", "192.168.1.5"};
    const struct Case {
        const char* ip;
        const char* port;
        bool https;
        const char* expected;
    } cases[] = {
        {"10.0.0.2", "8080", false, "http://10.0.0.2:8080/"},
        {"10.0.0.2", "443", true, "https://10.0.0.2/"},
        {"0.0.0.0", "80", false, "http://192.168.1.5/"},  // all addresses: the LAN one
        {"10.0.0.2", "", false, ""},
        {"10.0.0.2", "0", false, ""},
        {"1.2.3", "80", false, ""},
        {"1.2.3.256", "80", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(console::AddressForQr(c.ip, c.port, c.https, machine), c.expected) << c.ip << ":" << c.port;
    }
}

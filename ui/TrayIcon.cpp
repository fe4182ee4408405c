/*
 * Shows an animated tray icon while active: four globe frames drawn at construction cycle on a
 * timer. Clicking or double-clicking the icon restores a hidden or minimised window, or minimises
 * a shown one.
 */
#include "ui/TrayIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace ui {

namespace {

// A small globe whose ring turns: four frames drawn here, so no picture files are needed.
QIcon Frame(int index) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 120, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(3, 3, 26, 26);
    painter.setPen(QPen(QColor(250, 210, 60), 3));
    // Qt arcs are in 1/16 degree: frame i starts at i×90° and spans 120°, so four frames turn the
    // ring once.
    painter.drawArc(6, 6, 20, 20, index * 90 * 16, 120 * 16);
    return QIcon(pixmap);
}

}  // namespace

TTrayIcon::TTrayIcon(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {
    for (int i = 0; i < 4; ++i) {
        m_frames.push_back(Frame(i));
    }
    m_timer.setInterval(FrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TTrayIcon::NextFrame);
    // Parented to this object, so it is deleted with it.
    m_icon = new QSystemTrayIcon(m_frames.front(), this);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            ToggleWindow();
        }
    });
}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::SetActive(bool active) {
    m_active = active;
    if (active) {
        // Each activation restarts the animation from the first frame.
        m_frame = 0;
        m_icon->setIcon(m_frames.front());
        // Without a system tray the timer still runs, but the icon is not shown.
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            m_icon->show();
        }
        m_timer.start();
    } else {
        m_timer.stop();
        m_icon->hide();
    }
}

void TTrayIcon::SetToolTip(const QString& text) {
    m_icon->setToolTip(text);
}

void TTrayIcon::NextFrame() {
    // Wraps after the last frame: 0, 1, 2, 3, 0.
    m_frame = (m_frame + 1) % m_frames.size();
    m_icon->setIcon(m_frames[m_frame]);
}

void TTrayIcon::ToggleWindow() {
    if (!m_window) {
        return;
    }
    if (m_window->isMinimized() || !m_window->isVisible()) {
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
    } else {
        m_window->showMinimized();
    }
}

}  // namespace ui

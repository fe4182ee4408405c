#pragma once
// The notification-area icon: shown and animated while the service runs; a click restores the
// main window or minimises it.

#include <QIcon>
#include <QObject>
#include <QTimer>
#include <QVector>

class QSystemTrayIcon;
class QWidget;

namespace ui {

class TTrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TTrayIcon(QWidget* window, QObject* parent = nullptr);
    ~TTrayIcon() override;

    void SetActive(bool active);
    bool Active() const { return m_active; }
    void SetToolTip(const QString& text);

    static constexpr int FrameIntervalMs = 300;

private:
    void NextFrame();
    void ToggleWindow();

    QWidget* m_window;
    QSystemTrayIcon* m_icon = nullptr;
    QVector<QIcon> m_frames;
    QTimer m_timer;
    int m_frame = 0;
    bool m_active = false;
};

}  // namespace ui

#pragma once
// A grey line in the middle of an empty list that says how to fill it. It lets mouse clicks through,
// so the list's own menu still opens where the line is.

#include <QLabel>

class QTreeWidget;

namespace console {

class TEmptyListHint : public QLabel {
    Q_OBJECT

public:
    TEmptyListHint(QTreeWidget* list, const QString& text);

    // Shown exactly while the list has no rows (also run on every row change).
    void Update();

private:
    QTreeWidget* m_list;
};

}  // namespace console

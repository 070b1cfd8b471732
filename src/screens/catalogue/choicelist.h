#pragma once
// A list whose rows are chosen as the catalogue screen's lists are: by a click, or by moving with
// the keys (arrows, Page Up/Down, Home/End, typing a row's first letters), each move once. Enter
// is reported on its own. Rows set by the program choose nothing.

#include <QListWidget>

namespace kz {

class ChoiceList : public QListWidget {
    Q_OBJECT
public:
    explicit ChoiceList(QWidget* parent = nullptr);

signals:
    void chosen(int row);
    void entered(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Taking the focus chooses nothing: the first arrow key then chooses the first row.
    void focusInEvent(QFocusEvent* event) override;
    // A click beside the rows takes the focus and leaves the chosen row as it is.
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace kz

#pragma once
// frmver: the version box opened from the selection screen's small version label.

#include <QDialog>

namespace kz {

class frmver : public QDialog {
    Q_OBJECT
public:
    explicit frmver(QWidget* parent = nullptr);
};

} // namespace kz

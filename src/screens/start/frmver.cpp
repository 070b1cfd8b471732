/*
 * Shows a dialog with the programVersionText in a centred 20 px label above an O.K. button that
 * accepts the dialog.
 */
#include "screens/start/frmver.h"

#include "config/version.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kz {

frmver::frmver(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmver"));
    setWindowTitle(QStringLiteral("関連図"));
    auto* label = new QLabel(programVersionText(), this);
    label->setObjectName(QStringLiteral("versionLabel"));
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(20);
    label->setFont(f);
    auto* ok = new QPushButton(QStringLiteral("O.K."), this);
    ok->setObjectName(QStringLiteral("okButton"));
    // As the default button, O.K. also answers Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    resize(300, 130);
}

} // namespace kz

#pragma once
// BASEFRM: the small waiting window ("Just a moment, please.") shown while a screen is prepared.

#include <QWidget>

namespace kz {

class BASEFRM : public QWidget {
    Q_OBJECT
public:
    explicit BASEFRM(QWidget* parent = nullptr);

    static QString caption() { return QStringLiteral("Just a moment, please."); }
    // Shows the window centred on the screen and lets pending screen events run, so that it is
    // painted before the caller starts its long work.
    void showWaiting();
};

} // namespace kz

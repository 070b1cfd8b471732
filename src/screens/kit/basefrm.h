#pragma once
// The waiting screen and the waiting panel: "Just a moment, please." while a screen is prepared
// or the results file is being read.

#include <QWidget>

class QLabel;
class QProgressBar;

namespace kz {

QString waitingText();

// BASEFRM: the small waiting window shown between two screens.
class BASEFRM : public QWidget {
    Q_OBJECT
public:
    explicit BASEFRM(QWidget* parent = nullptr);

    // Shows the window centred on the screen and lets pending screen events run, so that it is
    // painted before the caller starts its long work.
    void showWaiting();
};

// The pale yellow panel over a page while it is being prepared: a caption and, when asked, a
// progress bar. Place it and its parts through the screen's twips layout.
class WaitingPanel : public QWidget {
    Q_OBJECT
public:
    WaitingPanel(const QString& objectName, const QString& caption, bool withProgress, QWidget* parent);

    QLabel* caption() const { return m_caption; }
    QProgressBar* progress() const { return m_progress; }
    // Shows the panel on top and paints it before the caller's long work starts.
    void showNow();

private:
    QLabel* m_caption;
    QProgressBar* m_progress = nullptr;
};

} // namespace kz

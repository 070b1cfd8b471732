#pragma once
// FrmSyuuryou: the finish screen after a recorded attempt. It shows the time, the points earned,
// new records and clearing, plays the matching sounds, and after half a second offers
// "メニューへ" (back to the per-student screen) and, unless the student should move on,
// "もう一度" (the same level once more).

#include "results/finish.h"
#include "screens/kit/twipslayout.h"
#include "screens/kit/screen.h"

#include <QTimer>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace kz {

struct Session;

class FrmSyuuryou : public FinishScreen {
    Q_OBJECT
public:
    explicit FrmSyuuryou(Session& session, QWidget* parent = nullptr);
    ~FrmSyuuryou() override;

    // The outcome shown by the last activation.
    const FinishOutcome& outcome() const { return m_outcome; }
    // True from the end of the sounds until the half-second timer has fired.
    bool halfSecondPending() const { return m_halfSecond.isActive(); }
    // True once the sounds of the last activation have all played.
    bool soundsDone() const { return m_soundsDone; }

public slots:
    // Recounts the results file with the new attempt (countAttempts) and shows the outcome; the
    // sounds play once the screen has been painted, then the half-second timer runs. Throws
    // DataError when the results file cannot be read (the screen cycle reports it).
    void activate() override;
    // The half-second timer's work: "メニューへ", and "もう一度" or "次のレベルへ進みましょう".
    void halfSecondElapsed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* addLabel(const char* name, QRect twips, double points, bool bold = false);
    QPushButton* addButton(const char* name, const QString& caption, QRect twips);
    void playSounds(int activation);
    void toMenu();
    void onceMore();

    Session& m_session;
    FinishOutcome m_outcome;
    QTimer m_halfSecond;
    int m_activation = 0;    // counts activations, so that stale sound runs stop
    bool m_soundsDone = false;
    bool m_leaving = false;  // a button has been pressed

    twips::Layout m_layout;
    QLabel* m_title = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_level = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_slash = nullptr;
    QLabel* m_dayTotal = nullptr;
    QLabel* m_result = nullptr;
    QLabel* m_points = nullptr;
    QLabel* m_record = nullptr;
    QLabel* m_cleared = nullptr;
    QLabel* m_target = nullptr;
    QLabel* m_kept = nullptr;
    QPushButton* m_menu = nullptr;
    QPushButton* m_again = nullptr;
};

} // namespace kz

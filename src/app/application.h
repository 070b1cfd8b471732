#pragma once
// The program's QApplication: a data error that a screen did not catch while handling an event is
// shown in a message box naming the file, and the program then ends (the screen's state is no
// longer known), instead of the process aborting without a word.

#include <QApplication>

namespace kz {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool m_failing = false;
};

} // namespace kz

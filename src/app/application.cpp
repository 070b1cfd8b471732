#include "app/application.h"

#include "screens/kit/messages.h"
#include "fieldfile/dataerror.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

namespace kz {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt's own dialogs (choosing a file, a printer) speak Japanese like the rest of the program
    // when the translations are installed; without them they stay in English.
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
    else
        delete qtTexts;
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DataError& e) {
        if (!m_failing) {
            m_failing = true;
            showDataError(nullptr, e);
            exit(1);
        }
    } catch (const std::exception& e) {
        if (!m_failing) {
            m_failing = true;
            showMessage(nullptr, MessageIcon::Critical,
                        QStringLiteral("思いがけないエラーのため、プログラムを終了します。先生に知らせてください。\n\n%1")
                            .arg(QString::fromLocal8Bit(e.what())));
            exit(1);
        }
    }
    return false;
}

} // namespace kz

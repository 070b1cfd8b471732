// FrmData's outputs: the records as a CSV file ("ファイル化") and the text panel on paper or
// in a PDF ("印刷").
#include "screens/results/FrmData.h"

#include "results/datalist.h"
#include "screens/kit/basefrm.h"
#include "screens/kit/messages.h"
#include "screens/kit/printtarget.h"
#include "screens/kit/session.h"
#include "screens/results/FrmData_list.h"

#include <QPrinter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <memory>

namespace kz {

bool FrmData::exportCsv()
{
    const QString path = askSaveFileName(this, QStringLiteral("ファイル化（後で加工して印刷できます）"),
                                         dataCsvName(m_session.visit.content()),
                                         QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty())
        return false;
    const DataList& list = m_model->list();
    const CommonData& common = m_session.config.common;
    m_wait->showNow();
    QSaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly)
                    && writeDataCsv(file, list, {m_session.roster, common.orgCode, common.orgText})
                    && file.commit();
    m_wait->hide();
    if (!ok) {
        showMessage(this, MessageIcon::Warning,
                    QStringLiteral("ファイルに書き込めませんでした。\n%1\n%2").arg(path, file.errorString()));
        return false;
    }
    showMessage(this, MessageIcon::Information,
                QStringLiteral("%1 件のレコードを書き出しました。\n%2").arg(list.rowCount()).arg(path),
                QStringLiteral("ファイル化"));
    return true;
}

bool FrmData::printPanel()
{
    const QTextCursor cursor = m_text->textCursor();
    const bool selection = cursor.hasSelection();
    // The panel's type is sized in screen pixels (it scales with the window): at the screen's
    // resolution the paper shows it at the size the teacher sees; text stays text in a PDF.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // The job's name in the print queue.
    printer.setDocName(QStringLiteral("成績データのメモ"));
    const PrintTarget target = choosePrintTarget(this, printer, QStringLiteral("成績データのメモ.pdf"),
                                                 {false, selection, selection});
    if (target == PrintTarget::Cancelled)
        return false;
    // The selection when it was chosen (with a printer: in the dialog), else all of the text.
    const bool onlySelection =
        selection && (target == PrintTarget::PdfFile || printer.printRange() == QPrinter::Selection);
    std::unique_ptr<QTextDocument> doc;
    if (onlySelection) {
        doc = std::make_unique<QTextDocument>();
        doc->setDefaultFont(m_text->document()->defaultFont());
        doc->setHtml(cursor.selection().toHtml());
    } else {
        doc.reset(m_text->document()->clone());
    }
    doc->print(&printer);
    return reportPrintOutcome(this, printer, true);
}

} // namespace kz

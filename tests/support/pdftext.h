#pragma once
// What a PDF holds, as poppler's tools read it: its pages, their sizes and their words.

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace kz::test {

inline QString runPoppler(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages ("pdfinfo"); 0 when the file is no PDF.
inline int pdfPageCount(const QString& path)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runPoppler(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The size of page `page` (1-based) in points.
inline QSizeF pdfPageSize(const QString& path, int page)
{
    const QString info = runPoppler(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                                QString::number(page), path});
    const auto m = QRegularExpression(QStringLiteral("Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+)").arg(page)).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// The words of page `page` (1-based; 0 = all pages) in the order they were drawn, without blanks
// and line breaks, so that a label broken over two lines is still found whole.
inline QString pdfText(const QString& path, int page = 0)
{
    QStringList args{QStringLiteral("-raw")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << path << QStringLiteral("-");
    return runPoppler(QStringLiteral("pdftotext"), args).remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace kz::test

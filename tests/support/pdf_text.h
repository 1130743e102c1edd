// The text of a PDF file as a reader sees it (pdftotext of poppler-utils), for tests that compare
// what a report printed; empty when the file cannot be read.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kxtest {

inline QString pdfText(const QString& pdfPath, bool layout = true)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << pdfPath << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages of a PDF file, counted on the form feeds pdftotext writes between pages.
inline int pdfPages(const QString& pdfPath)
{
    const QString text = pdfText(pdfPath, false);
    return text.isEmpty() ? 0 : int(text.count(QLatin1Char('\f')));
}

}  // namespace kxtest

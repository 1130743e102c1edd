/*
 * Builds the file names and keys that stand for a dossier or version, and finds files by such
 * names. The lastDigits pair gives the fixed-width numbers that the names share, and
 * fichiersSelonMotif lists a folder through correspondMotif, which can take the pattern made by
 * motifTextesDossier.
 */
#include "dossiers/records.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace dossiers {

namespace {

// Right("0000" & n, width): the last digits of the number, zero-padded.
QString lastDigits(qint64 n, int width)
{
    QString s = QString::number(n);
    if (s.size() < width)
        s = QString(width - s.size(), QLatin1Char('0')) + s;
    // right() also cuts: 100042 at width 5 gives 00042, the name of dossier 42, so callers must
    // keep within MaxNumeroDossier.
    return s.right(width);
}

QString lastDigits(const QString& text, int width)
{
    // Typed text may carry spaces: " 3 " at width 2 gives 03, and an empty field gives 00.
    QString s = text.trimmed();
    if (s.size() < width)
        s = QString(width - s.size(), QLatin1Char('0')) + s;
    return s.right(width);
}

}  // namespace

QString nomTexteDevis(qint64 numDoss, int nseq, const QString& soc)
{
    return lastDigits(numDoss, 5) + QLatin1Char('_') + lastDigits(nseq, 2) + QLatin1Char('.') + soc;
}

QString nomTexteDevis(const QString& numDoss, const QString& nseq, const QString& soc)
{
    return lastDigits(numDoss, 5) + QLatin1Char('_') + lastDigits(nseq, 2) + QLatin1Char('.') + soc;
}

QString motifTextesDossier(qint64 numDoss, const QString& soc)
{
    return lastDigits(numDoss, 5) + QStringLiteral("_??.") + soc;
}

bool correspondMotif(const QString& fileName, const QString& pattern)
{
    QString re;
    for (QChar c : pattern) {
        if (c == QLatin1Char('?'))
            re += QLatin1Char('.');
        else if (c == QLatin1Char('*'))
            re += QStringLiteral(".*");
        else
            re += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression rx(QRegularExpression::anchoredPattern(re),
                                QRegularExpression::CaseInsensitiveOption);
    return rx.match(fileName).hasMatch();
}

QString cleDossier(const QString& soc, qint64 numDoss)
{
    return soc + lastDigits(numDoss, 5);
}

QStringList fichiersSelonMotif(const QString& folder, const QString& pattern)
{
    QStringList found;
    // QDir takes an empty path for the current directory, so an unset folder has to stop here.
    if (folder.isEmpty())
        return found;
    const QDir dir(folder);
    if (!dir.exists())
        return found;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (correspondMotif(fi.fileName(), pattern))
            found << fi.absoluteFilePath();
    }
    return found;
}

}  // namespace dossiers

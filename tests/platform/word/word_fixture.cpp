/*
 * Builds a small quote document through the word layer and inspects saved files. The document is
 * made largely by driving one caret, the application's Selection, through header, footer and main
 * text in turn, so the order of the steps decides where text, tables and bookmarks land. The two
 * file helpers work on paths alone.
 */
#include "platform/word/word_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace word;

namespace fixture {

// Selects back over the text just typed and bookmarks it. The move right then only collapses the
// selection to its end, so typing goes on after the mark. length must equal the characters just
// typed, as 5 for 00000.
static void bookmarkLastTyped(Application& app, const QString& name, int length)
{
    auto sel = app.Selection();
    sel.MoveLeft(wdCharacter, length, wdExtend);
    app.ActiveDocument().Bookmarks().Add(name);
    sel.MoveRight(wdCharacter, 1);
}

QString makeQuoteModel(Application& app, const QString& dir, const QString& baseName, int format)
{
    auto doc = app.Documents().Add();
    auto sel = app.Selection();
    auto view = app.ActiveWindow().ActivePane().View();

    view.setSeekView(wdSeekCurrentPageHeader);
    sel.TypeText(QStringLiteral("Devis n° "));
    sel.TypeText(QStringLiteral("00000"));
    bookmarkLastTyped(app, QStringLiteral("NUMDEV_P2"), 5);
    sel.TypeText(QStringLiteral(" du "));
    doc.Bookmarks().Add(QStringLiteral("DATDEV_P2"));
    view.setSeekView(wdSeekCurrentPageFooter);
    sel.TypeText(QStringLiteral("KORVANEX SARL - 12 rue des Ateliers - 69000 Lyon"));
    view.setSeekView(wdSeekMainDocument);

    sel.HomeKey(wdStory);
    sel.TypeText(QStringLiteral("Objet : "));
    doc.Bookmarks().Add(QStringLiteral("OBJET"));
    sel.TypeParagraph();
    sel.TypeParagraph();
    // Steps back into the second paragraph, so that the table goes there and an empty paragraph
    // stays below it for the text typed after EndKey.
    sel.MoveLeft(wdCharacter, 1);

    // The article table: a title row whose cells carry the column bookmarks, one empty row.
    auto articles = doc.Tables().Add(sel.Range(), 2, 3);
    const char* titles[] = {"Désignation", "Qté", "Prix"};
    const char* marks[] = {"COL_DESIG", "COL_QTE", "COL_PRIX"};
    for (int c = 1; c <= 3; ++c) {
        articles.Cell(1, c).Range().setText(QString::fromUtf8(titles[c - 1]));
        doc.Bookmarks().Add(QString::fromLatin1(marks[c - 1]), articles.Cell(1, c).Range());
    }

    sel.EndKey(wdStory);
    sel.TypeText(QStringLiteral("Conditions"));
    bookmarkLastTyped(app, QStringLiteral("DEBTOTAUX"), 10);
    sel.TypeText(QStringLiteral(" : "));
    sel.TypeParagraph();
    auto totals = doc.Tables().Add(sel.Range(), 2, 2);
    totals.Cell(1, 1).Range().setText(QStringLiteral("Total HT"));
    totals.Cell(2, 1).Range().setText(QStringLiteral("Total TTC"));
    totals.Cell(1, 2).Select();
    // Collapsing first makes the bookmark a point inside the empty cell instead of a mark over the
    // cell.
    sel.Collapse(wdCollapseStart);
    doc.Bookmarks().Add(QStringLiteral("SMTBRUT"));
    totals.Cell(2, 2).Select();
    sel.Collapse(wdCollapseStart);
    doc.Bookmarks().Add(QStringLiteral("STTC"));
    sel.EndKey(wdStory);
    sel.TypeText(QStringLiteral("Fin du devis"));
    doc.Bookmarks().Add(QStringLiteral("FINTEXTE"));

    QString ext;
    switch (format) {
    case wdFormatTemplate: ext = QStringLiteral(".dot"); break;
    case wdFormatXMLTemplate: ext = QStringLiteral(".dotx"); break;
    case wdFormatXMLDocument: ext = QStringLiteral(".docx"); break;
    // Any other format gets .doc, while SaveAs still receives the format as given.
    default: ext = QStringLiteral(".doc"); break;
    }
    const QString path = QDir(dir).filePath(baseName + ext);
    doc.SaveAs(path, format);
    doc.Close(wdDoNotSaveChanges);
    return path;
}

int pdfPageCount(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    // The file itself is scanned below when pdfinfo is absent, fails, prints no page count or
    // takes over 20 seconds.
    if (p.waitForFinished(20000) && p.exitCode() == 0) {
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = f.readAll();
    // [^s] keeps out the /Pages tree nodes. Latin-1 maps each byte to one character, so binary
    // data can be searched as text. No match gives 0, an unreadable file gave -1 above.
    return int(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")).globalMatch(QString::fromLatin1(all)).hasNext()
                   ? [&] {
                         int n = 0;
                         auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")).globalMatch(QString::fromLatin1(all));
                         while (it.hasNext()) {
                             it.next();
                             ++n;
                         }
                         return n;
                     }()
                   : 0);
}

QByteArray magic(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Four bytes give eight hex digits, such as 504b0304 for a .docx; a shorter file gives fewer.
    return f.read(4).toHex();
}

}   // namespace fixture

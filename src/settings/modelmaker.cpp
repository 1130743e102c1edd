#include "settings/modelmaker.h"
#include "platform/sys/files.h"

#include "platform/sys/error.h"
#include "platform/word/word.h"
#include "settings/common.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

using namespace word;

namespace settings {

QList<QPair<QString, QString>> modelColumns()
{
    return {{QStringLiteral("CODART"), QStringLiteral("Code")},       {QStringLiteral("LIBART"), QStringLiteral("Désignation")},
            {QStringLiteral("QTE"), QStringLiteral("Qté")},           {QStringLiteral("UNITE"), QStringLiteral("Unité")},
            {QStringLiteral("PUBRUT"), QStringLiteral("P.U. brut")},  {QStringLiteral("PCREM"), QStringLiteral("% Rem.")},
            {QStringLiteral("PUNET"), QStringLiteral("P.U. net")},    {QStringLiteral("MTNET"), QStringLiteral("Montant HT")}};
}

QStringList modelHeaderBookmarks()
{
    QStringList names{"NUMDEV", "DATDEV", "CODCLI", "RS", "ADR1", "ADR2", "ADR3", "ADR4", "ADR5", "CONTACT",
                      "TEL", "FAX", "PORTABLE", "EMAIL", "COMMERCIAL", "NOMCAL", "TELCAL", "MAILCAL", "CM",
                      "OPERATION", "TYPVEH", "IMMAT", "COMPLIDENT", "STYPTRAV", "DEVUSER1", "DEVUSER2",
                      "DEVUSER3", "SCOND", "CLIUSER1", "CLIUSER2", "TVAINTRA"};
    return names;
}

QStringList modelTotalBookmarks()
{
    return {"SMTBRUT", "SMTREM", "SMTNET", "STXTVA", "SMTTVA", "STTC", "DEVISE"};
}

namespace {

// The article columns of a quote on an A4 page of 2 cm margins (482 points of text), in 9 points:
// each figure column holds its title and its longest value (a price of 1 234,56, an amount of
// 12 345,67), the code column an article code such as THERMO-M2, and the designation the rest.
constexpr double TableFontPoints = 9;

double columnWidth(const QString& code)
{
    static const QMap<QString, double> widths{{"CODART", 70}, {"LIBART", 154}, {"QTE", 36}, {"UNITE", 32},
                                              {"PUBRUT", 46}, {"PCREM", 38},  {"PUNET", 46}, {"MTNET", 60}};
    return widths.value(code, 40);
}

// The widths of the columns (the last one takes what is left) and the tables' size of characters.
void layOutColumns(const Table& table, const QList<QPair<QString, QString>>& columns)
{
    // The columns that narrow first: the last column gives the room the others take.
    for (const bool narrowing : {true, false})
        for (int c = 1; c < columns.size(); ++c) {
            const Column column = table.Columns().Item(c);
            const double wanted = columnWidth(columns[c - 1].first);
            if ((wanted < column.Width()) == narrowing)
                column.setWidth(wanted);
        }
    for (int r = 1; r <= table.Rows().Count(); ++r)
        for (int c = 1; c <= columns.size(); ++c)
            table.Cell(r, c).Range().Font().setSize(TableFontPoints);
}

// A label typed, then a collapsed bookmark where the value goes.
void field(Application& app, const QString& label, const QString& name, const QString& after = QString())
{
    auto sel = app.Selection();
    if (!label.isEmpty())
        sel.TypeText(label);
    app.ActiveDocument().Bookmarks().Add(name);
    if (!after.isEmpty())
        sel.TypeText(after);
}

void build(Application& app, Document& doc, const QString& title)
{
    auto sel = app.Selection();
    auto view = app.ActiveWindow().ActivePane().View();

    // The header of the pages after the first: the quote number and date. The first page then
    // gets a header of its own, left empty: the quote's own heading shows them there.
    view.setSeekView(wdSeekCurrentPageHeader);
    field(app, QStringLiteral("Devis n° "), QStringLiteral("NUMDEV_P2"), QStringLiteral(" du "));
    field(app, QString(), QStringLiteral("DATDEV_P2"));
    view.setSeekView(wdSeekMainDocument);
    doc.PageSetup().setDifferentFirstPageHeaderFooter(true);

    sel.HomeKey(wdStory);
    sel.TypeText(title);
    sel.TypeParagraph();
    field(app, QStringLiteral("Devis n° "), QStringLiteral("NUMDEV"), QStringLiteral(" du "));
    field(app, QString(), QStringLiteral("DATDEV"));
    sel.TypeParagraph();
    field(app, QStringLiteral("Client : "), QStringLiteral("CODCLI"));
    sel.TypeParagraph();
    field(app, QString(), QStringLiteral("RS"));
    for (int k = 1; k <= 5; ++k) {
        sel.TypeParagraph();
        field(app, QString(), QStringLiteral("ADR%1").arg(k));
    }
    sel.TypeParagraph();
    field(app, QStringLiteral("Contact : "), QStringLiteral("CONTACT"), QStringLiteral(" Tél. : "));
    field(app, QString(), QStringLiteral("TEL"), QStringLiteral(" Fax : "));
    field(app, QString(), QStringLiteral("FAX"), QStringLiteral(" Portable : "));
    field(app, QString(), QStringLiteral("PORTABLE"), QStringLiteral(" Email : "));
    field(app, QString(), QStringLiteral("EMAIL"));
    sel.TypeParagraph();
    field(app, QStringLiteral("Affaire suivie par : "), QStringLiteral("COMMERCIAL"), QStringLiteral(" "));
    field(app, QString(), QStringLiteral("NOMCAL"), QStringLiteral(" Tél. : "));
    field(app, QString(), QStringLiteral("TELCAL"), QStringLiteral(" "));
    field(app, QString(), QStringLiteral("MAILCAL"));
    sel.TypeParagraph();
    field(app, QStringLiteral("Votre référence : "), QStringLiteral("CM"));
    sel.TypeParagraph();
    field(app, QStringLiteral("Objet : "), QStringLiteral("OPERATION"));
    sel.TypeParagraph();
    field(app, QStringLiteral("Véhicule : "), QStringLiteral("TYPVEH"), QStringLiteral(" "));
    field(app, QString(), QStringLiteral("IMMAT"), QStringLiteral(" "));
    field(app, QString(), QStringLiteral("COMPLIDENT"));
    sel.TypeParagraph();
    field(app, QStringLiteral("Type de travaux : "), QStringLiteral("STYPTRAV"));
    sel.TypeParagraph();
    field(app, QStringLiteral("Informations : "), QStringLiteral("DEVUSER1"), QStringLiteral(" "));
    field(app, QString(), QStringLiteral("DEVUSER2"), QStringLiteral(" "));
    field(app, QString(), QStringLiteral("DEVUSER3"));
    sel.TypeParagraph();
    sel.TypeParagraph();

    // Column titles, then the article table: its first row carries the column bookmarks and is
    // the model row of every line; the empty row after it receives the first line (a line goes
    // into the last row of the table when that row is empty).
    const auto columns = modelColumns();
    auto titles = doc.Tables().Add(sel.Range(), 1, int(columns.size()));
    for (int c = 1; c <= columns.size(); ++c)
        titles.Cell(1, c).Range().setText(columns[c - 1].second);
    // An empty paragraph keeps the two tables apart.
    sel.EndKey(wdStory);
    sel.TypeParagraph();
    sel.TypeParagraph();
    sel.MoveLeft(wdCharacter, 1);
    auto articles = doc.Tables().Add(sel.Range(), 2, int(columns.size()));
    for (int c = 1; c <= columns.size(); ++c) {
        articles.Cell(1, c).Select();
        sel.Collapse(wdCollapseStart);
        doc.Bookmarks().Add(columns[c - 1].first);
    }

    // Totals.
    sel.EndKey(wdStory);
    sel.TypeParagraph();
    sel.TypeParagraph();
    const QStringList totals = modelTotalBookmarks();
    const QStringList labels{"Total brut", "Remise", "Total HT", "Taux de TVA", "Montant TVA", "Total TTC",
                             "Contre-valeur"};
    sel.MoveLeft(wdCharacter, 1);
    auto table = doc.Tables().Add(sel.Range(), int(totals.size()), 2);
    for (int r = 1; r <= totals.size(); ++r) {
        table.Cell(r, 1).Range().setText(labels[r - 1]);
        table.Cell(r, 2).Select();
        sel.Collapse(wdCollapseStart);
        doc.Bookmarks().Add(totals[r - 1]);
    }
    sel.EndKey(wdStory);
    sel.TypeParagraph();
    field(app, QStringLiteral("Conditions de paiement : "), QStringLiteral("SCOND"));
    sel.TypeParagraph();
    field(app, QStringLiteral("N° TVA intracommunautaire : "), QStringLiteral("TVAINTRA"), QStringLiteral(" "));
    field(app, QString(), QStringLiteral("CLIUSER1"), QStringLiteral(" "));
    field(app, QString(), QStringLiteral("CLIUSER2"));
    sel.TypeParagraph();
    sel.TypeText(QStringLiteral("Bon pour accord, date et signature :"));
    sel.HomeKey(wdStory);

    // The tables laid out once everything is written.
    layOutColumns(titles, columns);
    layOutColumns(articles, columns);
    for (int c = 1; c <= columns.size(); ++c)
        titles.Cell(1, c).Range().Font().setBold(true);
}

}  // namespace

void writeQuoteModel(Application& app, const QString& path, const QString& title)
{
    const QFileInfo target(path);
    // Made under a temporary name in the same folder, then put in place in one step.
    const QString partial = target.dir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".part"));
    auto doc = app.Documents().Add();
    try {
        build(app, doc, title);
        doc.SaveAs(partial, wdFormatTemplate);
        doc.Close(wdDoNotSaveChanges);
    } catch (...) {
        if (doc.isOpen())
            doc.Close(wdDoNotSaveChanges);
        QFile::remove(partial);
        throw;
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw sys::Error(QStringLiteral("Le modèle %1 n'a pas pu être écrit").arg(target.fileName()));
    }
}

QStringList writeQuoteModels(const QString& folder, const QList<QPair<QString, QString>>& types)
{
    QStringList written;
    auto app = Application::create();
    try {
        const QDir dir(folder);
        writeQuoteModel(app, dir.filePath(QStringLiteral("VIDE.DOT")), QStringLiteral("Devis"));
        written << dir.filePath(QStringLiteral("VIDE.DOT"));
        for (const auto& [code, label] : types) {
            if (code.isEmpty() || !sys::codeFitsFileName(code))
                continue;
            const QString path = dir.filePath(code + QStringLiteral(".DOT"));
            writeQuoteModel(app, path, QStringLiteral("Devis - ") + label);
            written << path;
        }
    } catch (...) {
        app.Quit(wdDoNotSaveChanges);
        throw;
    }
    app.Quit(wdDoNotSaveChanges);
    return written;
}

}  // namespace settings

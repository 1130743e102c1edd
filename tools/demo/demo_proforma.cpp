/*
 * Builds the pro forma invoice model as RTF text with a named bookmark at each place to fill, then
 * has the word processor convert it to a template. The body is wrapped in an RTF header and
 * written to a working file, which is opened and saved under a second working name. Only after
 * that conversion succeeds is the model in the folder replaced.
 */
#include "demo/demo_proforma.h"

#include "platform/sys/error.h"
#include "platform/word/word.h"

#include <QDir>
#include <QFile>

namespace demo {

namespace {

// Both ends must carry the same name to form one bookmark: RS gives {\*\bkmkstart RS} {\*\bkmkend
// RS}.
QByteArray mark(const char* name, const QByteArray& text = " ")
{
    // A blank inside the bookmark: the value typed there replaces it.
    return QByteArray("{\\*\\bkmkstart ") + name + "}" + text + "{\\*\\bkmkend " + name + "}";
}

QByteArray body()
{
    // This gives the first page its own header, the full heading below; later pages get the short
    // one. Bookmark names are unique in a document, so the first-page places have their own, as
    // NUMDEV_P1 beside NUMDEV.
    QByteArray b = "\\titlepg";
    b += "{\\headerf\\pard\\qr{\\b\\fs32 FACTURE PRO FORMA}\\par\\pard\\qr N\\'b0 " + mark("NUMDEV_P1") + " du " + mark("DATFACT_P1") +
         "\\par\\pard\\par";
    // Indents are in twips, 1440 to the inch, so 5000 puts the address about 8.8 cm in.
    for (const char* n : {"RS_P1", "ADR1_P1", "ADR2_P1", "ADR3_P1", "ADR4_P1"})
        b += QByteArray("\\pard\\li5000 ") + mark(n) + "\\par";
    b += "\\pard\\li5000 Contact : " + mark("CONTACT_P1") + "\\par";
    b += "\\pard Affaire suivie par " + mark("COMMERCIAL_P1") + " - T\\'e9l. " + mark("TEL_P1") + " - Fax " + mark("FAX_P1") + "\\par";
    b += "\\pard Type de travaux : " + mark("STYPTRAV_P1") + " - TVA intracommunautaire : " + mark("TVAINTRA_P1") + "\\par}";
    b += "{\\header\\pard Facture pro forma " + mark("NUMDEV") + " du " + mark("DATFACT") + " - " + mark("RS") + "\\par}";
    b += "{\\footer\\pard\\qc Pied de page \\'e0 r\\'e9diger Durand M\\'e9tallerie - SARL au capital de 50 000 EUR\\par}";
    b += "\\pard\\par";
    const std::pair<const char*, const char*> totals[] = {
        {"Total brut HT", "SHTBRUT"},   {"Remise", "SREM"},   {"Total net HT", "SHTNET"},
        {"Montant de la remise", "SMTREM"}, {"Taux de TVA", "STXTVA"}, {"Montant TVA", "SMTTVA"},
        {"Total TTC", "STTC"},          {"Contre-valeur HT", "DEVISEHT"}, {"Contre-valeur TTC", "DEVISE"}};
    // The totals' places are empty: a bookmark around a blank that ends a cell does not survive
    // the word processor's reading of the model, and the invoice would find none of them.
    for (const auto& [label, name] : totals)
        b += QByteArray("\\trowd\\trleft4500\\cellx7500\\cellx9600\\pard\\intbl ") + label + "\\cell\\pard\\intbl\\qr " +
             mark(name, QByteArray()) + "\\cell\\row";
    b += "\\pard\\par\\pard Conditions de paiement : \\'e0 r\\'e9ception de facture.\\par";
    return b;
}

}  // namespace

// The folder must already exist, as opening the file does not create it.
QString writeProformaModel(const QString& textsFolder)
{
    const QDir dir(textsFolder);
    const QString path = dir.filePath(QStringLiteral("FACPROF.dotx"));
    const QString rtf = dir.filePath(QStringLiteral(".FACPROF.rtf"));
    const QString partial = dir.filePath(QStringLiteral(".FACPROF.dotx.part"));
    QFile f(rtf);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw sys::Error(QStringLiteral("Le modèle FACPROF n'a pas pu être écrit"));
    // The sheet is A4 in twips, and fs20 counts half-points, so the text is 10 pt.
    f.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\paperw11906\\paperh16838\\margt1700\\margb1400\\fs20 " +
            body() + "}\n");
    // Closing flushes the text to disk before the word processor opens it.
    f.close();
    auto app = word::Application::create();
    try {
        // The Office Open XML form keeps the bookmarks of a first-page header.
        word::Document doc = app.Documents().Open(rtf);
        doc.SaveAs(partial, word::wdFormatXMLTemplate);
        doc.Close(word::wdDoNotSaveChanges);
    } catch (...) {
        // On failure the word processor is still quit and both working files go before the
        // exception passes on unchanged.
        app.Quit(word::wdDoNotSaveChanges);
        QFile::remove(rtf);
        QFile::remove(partial);
        throw;
    }
    app.Quit(word::wdDoNotSaveChanges);
    QFile::remove(rtf);
    // QFile::rename does not overwrite, so an earlier model has to go first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw sys::Error(QStringLiteral("Le modèle FACPROF n'a pas pu être écrit"));
    }
    return path;
}

}  // namespace demo

// Small quote texts for the totalisation, made through the office link: a titles table, the header
// table whose single row carries the column bookmarks, article tables whose lines are written with
// the row writer in the line engine's format, sub-total rows, and a totals table with the total and
// markup bookmarks; beside them small stock, production and purchasing databases and the work
// database.
#pragma once

#include "composition/recalcul.h"
#include "data/databases.h"
#include "data/rows.h"
#include "platform/office/office.h"
#include "platform/word/word.h"
#include "support/env.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace kxtest {

// The columns of the fixture's article tables, in order.
inline const QStringList& colonnesDevis()
{
    static const QStringList c{"CODART", "LIBART", "QTE",   "UNITE", "PUBRUT", "PCREM",    "PUNET",    "MTNET",
                               "MTBRUT", "PDR",    "MTPDR", "MTREM", "POIDS",  "POIDSTOT", "CODFOURN", "TXTVA"};
    return c;
}

// The bookmarks of the totals table, one row each.
inline const QStringList& signetsDuTotal()
{
    static const QStringList s{"SMTBRUT", "SMTREM",  "SMTNET",  "STXTVA1", "SMTTVA1", "STXTVA2", "SMTTVA2",
                               "STXTVA",  "SMTTVA",  "STTC",    "DEVISE",  "SPDRMAT", "SPDRMO",  "SPDRTOT",
                               "SMARGE",  "SPCMARGE", "SPOIDS", "PCPLUS",  "MTPLUS",  "SMTNETPLUS"};
    return s;
}

// One line of an article table, by column code; the others stay empty.
using Ligne = std::map<QString, QString>;

class RecalculTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    db::DatabasePtr stock, achat, prod, loc;
    std::optional<EnvGuard> locale;
    std::optional<ScriptedDialogs> boxes;
    word::Application app;
    word::Document doc;
    QStringList colonnes = colonnesDevis();

    static void SetUpTestSuite() { office::Process::shared(office::App::Writer)->setPinned(true); }

    void SetUp() override
    {
        application();
        locale.emplace("LC_ALL", QStringLiteral("fr_FR.UTF-8"));
        boxes.emplace();
        auto path = [&](const char* n) { return dir.path() + QLatin1Char('/') + QLatin1String(n); };
        stock = data::createStockDatabase(path("BRELANCO.MDB"));
        achat = data::createPurchasingDatabase(path("ACHAT.MDB"));
        prod = data::createProductionDatabase(path("PROD.MDB"));
        loc = data::createWorkDatabase(path("BDLOC.MDB"));
        data::RowWriter wa(*stock, QStringLiteral("TARTI"));
        auto article = [&](const char* code, const char* type, const char* unite, QVariant poids, double pmp, double frais,
                           double v1, double v2) {
            wa.add({{QStringLiteral("TARTI_CODART"), QString::fromUtf8(code)}, {QStringLiteral("TARTI_LIBART"), QString::fromUtf8(code)},
                    {QStringLiteral("TARTI_Type"), QString::fromUtf8(type)}, {QStringLiteral("TARTI_UNST_LIB"), QString::fromUtf8(unite)},
                    {QStringLiteral("TARTI_POIDS"), poids}, {QStringLiteral("TARTI_PMP"), pmp},
                    {QStringLiteral("TARTI_COEFFRG"), frais}, {QStringLiteral("TARTI_PVU1"), v1}, {QStringLiteral("TARTI_PVU2"), v2}});
        };
        article("A1", "A", "U", 1.5, 10, 20, 15, 14);
        article("F1", "F", "ENS", QVariant(), 0, 0, 100, 90);
        data::RowWriter wt(*achat, QStringLiteral("TTRF"));
        wt.add({{QStringLiteral("TTRF_CODART"), QStringLiteral("*")}, {QStringLiteral("TTRF_CODFOURN"), QStringLiteral("ACME")},
                {QStringLiteral("TTRF_REFFOURN"), QStringLiteral("R-100")}, {QStringLiteral("TTRF_PUnit"), 8},
                {QStringLiteral("TTRF_PrixVen"), 20}});
        wt.add({{QStringLiteral("TTRF_CODART"), QStringLiteral("*")}, {QStringLiteral("TTRF_CODFOURN"), QStringLiteral("BETA")},
                {QStringLiteral("TTRF_REFFOURN"), QStringLiteral("R-100")}, {QStringLiteral("TTRF_PUnit"), 99},
                {QStringLiteral("TTRF_PrixVen"), 99}});
        data::RowWriter ws(*prod, QStringLiteral("TSEC"));
        ws.add({{QStringLiteral("TSEC_CODSEC"), QStringLiteral("12")}, {QStringLiteral("TSEC_CoutHRevient"), 30},
                {QStringLiteral("TSEC_COUTHVENTE"), 45}});
        app = word::Application::create();
    }

    void TearDown() override
    {
        if (!doc.isNull() && doc.isOpen())
            doc.Close(word::wdDoNotSaveChanges);
        boxes.reset();
        locale.reset();
    }

    int col(const QString& code) const { return int(colonnes.indexOf(code)) + 1; }

    std::map<QString, int> carte() const
    {
        std::map<QString, int> m;
        for (int i = 0; i < colonnes.size(); ++i)
            m[colonnes[i]] = i + 1;
        return m;
    }

    // A table at the end of the text with `largeur` columns.
    word::Table nouveauTableau(int largeur)
    {
        auto sel = app.Selection();
        sel.EndKey(word::wdStory);
        sel.TypeParagraph();
        sel.TypeParagraph();
        sel.MoveLeft(word::wdCharacter, 1);
        return doc.Tables().Add(sel.Range(), 1, largeur);
    }

    QVector<word::CellText> cellules(const Ligne& l) const
    {
        QVector<word::CellText> c(colonnes.size());
        for (const auto& [code, texte] : l)
            c[col(code) - 1].text = texte;
        // The line engine writes the code of a labour line hidden.
        if (l.count(QStringLiteral("CODART")) && l.at(QStringLiteral("CODART")).trimmed().startsWith(QLatin1String("MO*")))
            c[0].hidden = true;
        return c;
    }

    // An article table of these lines; a line whose "STOT" entry names a bookmark is a sub-total
    // row carrying it.
    word::Table tableauArticles(const QVector<Ligne>& lignes)
    {
        word::Table t = nouveauTableau(int(colonnes.size()));
        for (const Ligne& l : lignes) {
            Ligne sans = l;
            sans.erase(QStringLiteral("STOT"));
            QVector<word::CellText> c = cellules(sans);
            if (l.count(QStringLiteral("STOT"))) {
                c[0].text = QStringLiteral("*** Sous total");
                c[0].hidden = true;
            }
            const int r = t.writeRow(c);
            if (l.count(QStringLiteral("STOT"))) {
                t.Cell(r, 2).Select();
                doc.Bookmarks().Add(l.at(QStringLiteral("STOT")));
            }
        }
        t.Rows().Item(1).Delete();
        return t;
    }

    // Titles, the header table with the column bookmarks, then the article tables, then the totals.
    void texte(const QVector<QVector<Ligne>>& tableaux, const QStringList& totaux = signetsDuTotal())
    {
        doc = app.Documents().Add();
        auto sel = app.Selection();
        sel.TypeText(QStringLiteral("Devis"));
        word::Table titres = nouveauTableau(int(colonnes.size()));
        titres.setTexts({colonnes});
        word::Table entete = nouveauTableau(int(colonnes.size()));
        for (int c = 1; c <= colonnes.size(); ++c) {
            entete.Cell(1, c).Select();
            sel.Collapse(word::wdCollapseStart);
            doc.Bookmarks().Add(colonnes[c - 1]);
        }
        for (const auto& lignes : tableaux)
            tableauArticles(lignes);
        if (!totaux.isEmpty()) {
            word::Table t = nouveauTableau(2);
            for (int r = 2; r <= totaux.size(); ++r)
                t.Rows().Add();
            QVector<QStringList> libelles;
            for (const QString& s : totaux)
                libelles << QStringList{s, QString()};
            t.setTexts(libelles);
            for (int r = 1; r <= totaux.size(); ++r) {
                t.Cell(r, 2).Select();
                sel.Collapse(word::wdCollapseStart);
                doc.Bookmarks().Add(totaux[r - 1]);
            }
        }
        sel.EndKey(word::wdStory);
        sel.TypeParagraph();
        sel.TypeText(QStringLiteral("Bon pour accord"));
    }

    composition::EntreeRecalcul entree()
    {
        composition::EntreeRecalcul e;
        e.wordApp = app;
        e.doc = doc;
        e.col = carte();
        e.depuisDossier = true;
        e.tauxDossier = QStringLiteral("20");
        e.tarMat = 1;
        e.tarMO = 0;
        e.loc = loc;
        e.stock = stock;
        e.prod = prod;
        e.achat = achat;
        e.tvaDef = 5.5;
        return e;
    }

    QString signet(const QString& nom) const
    {
        return doc.Bookmarks().Exists(nom) ? doc.Bookmarks()(nom).Range().Text() : QStringLiteral("<absent>");
    }

    // The cell texts of document table n.
    QVector<QStringList> tableau(int n) const { return doc.Tables().Item(n).texts(); }
    QString cellule(int n, int ligne, const QString& code) const { return tableau(n).value(ligne - 1).value(col(code) - 1); }
};

}  // namespace kxtest

// Small quote texts for the table, sub-total and decomposition commands: the model table whose
// single row carries the column bookmarks, then paragraphs and article tables in a given order, and
// the composition opened on them (the dossier window's suite of the composition tests).
#pragma once

#include "compo_fixture.h"

#include "services/formats.h"

#include <QMap>
#include <QRegularExpression>

namespace kxtest {

using composition::FCOMPO;

const QString kHorsTableau = QStringLiteral("Le curseur doit être positionné dans un tableau.");
const QString kSurSousTotal = QStringLiteral("Vous êtes positionné dans un tableau de sous-total");
const QString kTitre = QStringLiteral("Titre du sous-total");

// The model row's columns: code, label, quantity, net, gross, cost amounts and total weight.
const QStringList kColonnes{"CODART", "LIBART", "QTE", "MTNET", "MTBRUT", "MTPDR", "POIDSTOT"};

inline QString montant(double v) { return services::formatNumber(v, QStringLiteral("# ### ##0.00")); }
inline QString poids(double v) { return services::formatNumber(v, QStringLiteral("# ### ##0.000")); }

// One block of the text: a paragraph of text, or a table of rows of cells.
struct Bloc {
    QString texte;
    QVector<QStringList> lignes;
    QString signetDerniereLigne;   // a sub-total bookmark on the last row's first cell
};

inline Bloc texte(const QString& t) { return Bloc{t, {}, {}}; }
inline Bloc tableau(QVector<QStringList> lignes, const QString& signet = {}) { return Bloc{{}, std::move(lignes), signet}; }

inline QStringList ligne(const QString& code, const QString& net, const QString& brut = {}, const QString& pdr = {},
                  const QString& poidsTotal = {})
{
    return {code, QStringLiteral("Désignation ") + code, QStringLiteral("1"), net, brut, pdr, poidsTotal};
}

class TablesTest : public kxtest::CompoTest {
protected:
    dossiers::FDEV* fdev = nullptr;

    // A text made of: "Devis", the model table (one row holding the column bookmarks), then Blocs
    // in order, each table preceded by an empty paragraph; then the composition on it.
    FCOMPO* composeText(const QVector<Bloc>& blocs, const QStringList& colonnes = kColonnes)
    {
        const QString path = q.folder() + QStringLiteral("00007_01.ABC");
        QFile::remove(path);
        makeCustomText(path, [&](word::Application& app, word::Document& doc) {
            auto sel = app.Selection();
            sel.TypeText(QStringLiteral("Devis"));
            auto ajouteTable = [&](int lignes, int cols) {
                sel.TypeParagraph();
                sel.TypeParagraph();
                sel.MoveLeft(word::wdCharacter, 1);
                word::Table t = doc.Tables().Add(sel.Range(), lignes, cols);
                return t;
            };
            word::Table modele = ajouteTable(1, int(colonnes.size()));
            for (int c = 1; c <= colonnes.size(); ++c) {
                modele.Cell(1, c).Select();
                sel.Collapse(word::wdCollapseStart);
                doc.Bookmarks().Add(colonnes[c - 1]);
            }
            sel.EndKey(word::wdStory);
            for (const Bloc& b : blocs) {
                if (b.lignes.isEmpty()) {
                    sel.TypeParagraph();
                    sel.TypeText(b.texte);
                } else {
                    int largeur = 0;
                    for (const QStringList& l : b.lignes)
                        largeur = std::max(largeur, int(l.size()));
                    word::Table t = ajouteTable(int(b.lignes.size()), largeur);
                    t.setTexts(b.lignes);
                    if (!b.signetDerniereLigne.isEmpty()) {
                        t.Cell(int(b.lignes.size()), 1).Select();
                        doc.Bookmarks().Add(b.signetDerniereLigne);
                    }
                }
                sel.EndKey(word::wdStory);
            }
        });
        if (!fdev)
            fdev = &dossierWindow();
        FCOMPO* c = compose(fdev, contexte(1, false));
        EXPECT_TRUE(c->documentPresent());
        return c;
    }

    static word::Selection selection(FCOMPO* c) { return c->Obj_Word.Selection(); }
    static word::Table table(FCOMPO* c, int i) { return c->Doc_Compo.Tables().Item(i); }
    static int nbTables(FCOMPO* c) { return c->Doc_Compo.Tables().Count(); }

    // The cursor at the start of cell (row, column) of table i.
    static void curseur(FCOMPO* c, int i, int row = 1, int column = 1)
    {
        table(c, i).Cell(row, column).Select();
        selection(c).Collapse(word::wdCollapseStart);
    }

    // The cursor at the start of the paragraph holding Text.
    static void curseurSurTexte(FCOMPO* c, const QString& t)
    {
        word::Range tout = c->Doc_Compo.Range();
        const QString contenu = tout.Text();
        const int at = contenu.indexOf(t);
        ASSERT_GE(at, 0) << t.toStdString();
        word::Selection sel = selection(c);
        sel.HomeKey(word::wdStory);
        // The main text's positions count table cells as Word does; find the place by moving.
        for (int guard = 0; guard < 200; ++guard) {
            sel.HomeKey(word::wdLine);
            sel.EndKey(word::wdLine, word::wdExtend);
            const QString l = sel.Text();
            sel.Collapse(word::wdCollapseStart);
            if (l.startsWith(t))
                return;
            if (sel.MoveDown(word::wdLine, 1) == 0)
                break;
        }
        FAIL() << "no paragraph " << t.toStdString();
    }

    // The sub-total bookmarks of the text and the table (1-based) each lies in.
    static QMap<QString, int> signetsSousTotal(FCOMPO* c)
    {
        QMap<QString, int> out;
        const word::DocumentSnapshot s = c->Doc_Compo.snapshot();
        for (int i = 0; i < s.tables.size(); ++i)
            for (const QString& m : s.tables[i].subtotalMarks)
                out.insert(m, i + 1);
        return out;
    }
};

}  // namespace kxtest

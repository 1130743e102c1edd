// The composition's lists on small stock, purchasing, production and quote databases, without the
// word processor: a composition window made and set up as its loading sets up its lists, whose
// entry-line loaders only record what the lists hand them.
#pragma once

#include "articles/G_STOCK.h"
#include "composition/FCOMPO.h"
#include "data/databases.h"
#include "data/rows.h"
#include "app/APPLIDEV.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/grids/Outils_Grille.h"
#include "services/grids/data_routines.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kxtest {

// A composition whose entry-line loaders record the lists' hand-over.
class ListesCompo : public composition::FCOMPO {
public:
    using FCOMPO::FCOMPO;
    // Filled even when the article is not found, so a test can tell a failed search from one that
    // was not made.
    QStringList positions;     // codes sought
    int initArti = 0;          // Init_Arti calls
    QString articleCharge;     // the code RS_Arti stood on at Init_Arti
    QList<int> lignesTarif;    // rows handed to Init_TTRF

    // Does a real search, as the lists act on the answer: false makes them report the article as
    // missing and load nothing. The result also leaves RS_Arti on the article for Init_Arti.
    bool Posit_Arti(const QVariant& code) override
    {
        positions << code.toString();
        if (!RS_Arti)
            return false;
        RS_Arti->Seek(QStringLiteral("="), {code});
        return !RS_Arti->NoMatch();
    }
    void Init_Arti() override
    {
        ++initArti;
        // Needs a successful Posit_Arti before it, as the record is read without a check. The code
        // comes from the record and not from the request, which proves where the record set really
        // stands.
        articleCharge = RS_Arti->value(QStringLiteral("TARTI_CODART")).toString();
    }
    void Init_TTRF(int row) override { lignesTarif << row; }
    // Gives null for a name the window has no line edit for.
    QLineEdit* field(const char* name) const { return findChild<QLineEdit*>(QLatin1String(name)); }
};

class ListsTest : public ::testing::Test {
protected:
    // Declared before the databases because members are destroyed in reverse order: the handles
    // below are released before the folder with their files is removed.
    QTemporaryDir dir;
    db::DatabasePtr stock, achat, prod, devis;
    ScriptedDialogs boxes;
    // Empties itself if the window is destroyed during a test, so TearDown cannot delete it twice.
    QPointer<ListesCompo> w;

    QString path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // The application must exist before any widget, and the shared settings are reset before they
    // are filled so that nothing is left from the previous test. The window is not made here: a
    // test can still change rows or paths before it calls open.
    void SetUp() override
    {
        application();
        app::resetApplidev();
        articles::resetStock();
        services::resetOutilsGrille();
        services::setBeeper([] {});
        auto& a = app::applidev();
        stock = data::createStockDatabase(path("BRELANCO.MDB"));
        achat = data::createPurchasingDatabase(path("ACHAT.MDB"));
        prod = data::createProductionDatabase(path("PROD.MDB"));
        devis = data::createQuoteDatabase(path("DEVIS.MDB"));
        // The folders end with a slash because folder and file name are simply joined to make a
        // path, as open does for the quote database.
        a.Rep_Stock = a.Rep_Achat = a.Rep_Prod = a.Rep_Devis = dir.path() + QLatin1Char('/');
        a.Mdb_Stock = QStringLiteral("BRELANCO.MDB");
        a.Mdb_Achat = QStringLiteral("ACHAT.MDB");
        a.Mdb_Prod = QStringLiteral("PROD.MDB");
        a.Mdb_Devis = QStringLiteral("DEVIS.MDB");
        a.DB_Achat = achat;
        a.DB_Prod = prod;
        a.DB_Devis = devis;
        // Label 2 is left out on purpose of the list: user column 7 then has a header, 8 is hidden
        // and 9 has a header again.
        a.Gl_LabArt1 = QStringLiteral("Couleur");
        a.Gl_LabArt3 = QStringLiteral("Matière");
        // Comes last, when the four databases exist. As it is called from SetUp and not from a
        // constructor, a derived fixture can override it to write other rows.
        fill();
    }

    void TearDown() override
    {
        // The window goes before the settings it works with are reset, and the events left behind
        // are handled in between. Deleting null does no harm when a test opened no window.
        delete w.data();
        processEvents();
        articles::resetStock();
        services::resetOutilsGrille();
        app::resetApplidev();
    }

    // Articles (one deactivated), tariff lines (one of a stock article), sections and options.
    virtual void fill()
    {
        // The quantities are variants so that a row can hold a null: ab20 has no reserved quantity
        // and must show 0 + 1 = 1,000, next to AB10 with 2 + 3.5 = 5,500. Its small letters also
        // test that the order ignores case, and AB15 is the deactivated article.
        struct Arti { const char* code; const char* lib; const char* fourn; QVariant res, dispo; QVariant descr; int off; };
        const Arti articles[] = {
            {"AA1", "Vis", "ACME", 0, 10, QVariant(), 0},
            {"AB10", "Boulon", "ACME", 2, 3.5, QStringLiteral("  Acier zingué, classe 8.8  "), 0},
            {"ab20", "Écrou", "BETA", QVariant(), 1, QStringLiteral("   "), 0},
            {"AC01", "Rondelle", "BETA", 1, 1, QVariant(), 0},
            {"AB15", "Boulon retiré", "BETA", 0, 0, QVariant(), -1},
            {"B100", "Tôle", "DELTA", 0, 0, QVariant(), 0},
            {"Z9", "Zinc", "DELTA", 0, 0, QVariant(), 0},
        };
        data::RowWriter wa(*stock, QStringLiteral("TARTI"));
        for (const Arti& x : articles)
            wa.add({{QStringLiteral("TARTI_CODART"), QString::fromUtf8(x.code)}, {QStringLiteral("TARTI_LIBART"), QString::fromUtf8(x.lib)},
                    {QStringLiteral("TARTI_FOURN"), QString::fromUtf8(x.fourn)}, {QStringLiteral("TARTI_QTERES"), x.res},
                    {QStringLiteral("TARTI_QTEDISP"), x.dispo}, {QStringLiteral("TARTI_DESCR"), x.descr},
                    {QStringLiteral("TARTI_USER1"), QStringLiteral("Rouge")}, {QStringLiteral("TARTI_Desactive"), x.off}});

        // Rows are written out of order and one supplier in small letters, so the expected R-100,
        // R-200, A1, K7, C3, X9 can only come from a sort without case. The line of article AB10
        // must not be listed. The quote and the percent signs must be taken literally by the
        // searches.
        struct Tarif { const char* art; const char* fourn; const char* ref; const char* lib; double prix; };
        const Tarif tarifs[] = {
            {"*", "ACME", "R-200", "Pince", 12.5},     {"*", "ACME", "R-100", "Marteau", 20},
            {"*", "BETA", "K7", "L'outil 50% acier", 8}, {"*", "BETA", "A1", "Clé 50 mm", 9},
            {"*", "DELTA", "X9", "Scie", 30},           {"*", "delta", "C3", "Lime", 4},
            {"AB10", "ACME", "S-1", "Boulon fournisseur", 1},
        };
        data::RowWriter wt(*achat, QStringLiteral("TTRF"));
        for (const Tarif& t : tarifs)
            wt.add({{QStringLiteral("TTRF_CODART"), QString::fromUtf8(t.art)}, {QStringLiteral("TTRF_CODFOURN"), QString::fromUtf8(t.fourn)},
                    {QStringLiteral("TTRF_REFFOURN"), QString::fromUtf8(t.ref)}, {QStringLiteral("TTRF_LIBART"), QString::fromUtf8(t.lib)},
                    {QStringLiteral("TTRF_PrixVen"), t.prix}, {QStringLiteral("TTRF_UN"), QStringLiteral("U")},
                    {QStringLiteral("TTRF_Memo"), QStringLiteral("Mémo ") + QString::fromUtf8(t.ref)}});

        // Section 12 has both hourly costs, 30 and 45; section 20 has none and must give prices of
        // 0 when picked.
        data::RowWriter ws(*prod, QStringLiteral("TSEC"));
        ws.add({{QStringLiteral("TSEC_CODSEC"), QStringLiteral("12")}, {QStringLiteral("TSEC_Libsec"), QStringLiteral("Soudure")},
                {QStringLiteral("TSEC_CoutHRevient"), 30}, {QStringLiteral("TSEC_COUTHVENTE"), 45}});
        ws.add({{QStringLiteral("TSEC_CODSEC"), QStringLiteral("20")}, {QStringLiteral("TSEC_Libsec"), QStringLiteral("Montage")}});

        // GAR has no price and is picked with a blank code and price 0, whereas LIV keeps its code
        // and its 120.5.
        data::RowWriter wp(*devis, QStringLiteral("TPRO"));
        wp.add({{QStringLiteral("TPRO_CODE"), QStringLiteral("GAR")}, {QStringLiteral("TPRO_LIB"), QStringLiteral("Garantie 2 ans")}});
        wp.add({{QStringLiteral("TPRO_CODE"), QStringLiteral("LIV")}, {QStringLiteral("TPRO_LIB"), QStringLiteral("Livraison")},
                {QStringLiteral("TPRO_PU"), 120.5}});
    }

    // The window with its lists set up as its loading does, the composition ready, shown active.
    ListesCompo* open(QWidget* caller = nullptr, const app::EnteteDevis& entete = {})
    {
        w = new ListesCompo(caller, composition::Contexte{}, entete);
        // Fields of the entry line the lists write into, when the window has not made them.
        for (const char* name : {"CTX_CODART", "CTX_TPRO_LIB", "CTX_QTE", "CTX_UNITE", "CTX_TPRO_PU", "CTX_TPRO_PU_Bis",
                                 "CTX_PDR", "CTX_USER1", "CTX_USER2", "CTX_USER3", "CTX_USER4", "CTX_REMPL", "CTX_CLREM",
                                 "CTX_TYPE", "CTX_CODFOURN"})
            if (!w->findChild<QLineEdit*>(QLatin1String(name))) {
                // Owned by the window and found by its object name like the real fields; one unit
                // in size, so it hardly covers anything.
                auto* e = new QLineEdit(w);
                e->setObjectName(QLatin1String(name));
                e->setGeometry(0, 0, 1, 1);
            }
        // Qt gives no focus to a disabled field, and the picks must be seen to put it in the
        // quantity.
        for (const char* name : {"CTX_CODART", "CTX_TPRO_LIB", "CTX_QTE", "CTX_UNITE", "CTX_TYPE", "CTX_CODFOURN"})
            field(name)->setEnabled(true);
        // Set before the lists are filled: the stock column stays empty and a tab change leaves
        // the entry line alone as long as the composition is not ready.
        w->Fl_Init = true;
        w->Tar_MO = QStringLiteral("V");
        services::Init_Data(w, app::applidev().Rep_Devis + app::applidev().Mdb_Devis);
        w->Init_Listes();
        w->Premiere_Activation_Listes();
        ui::load(w);
        w->resize(1100, 300);
        w->show();
        // A widget reports the focus only in the active window, so the focus checks depend on this
        // and on the events handled after it.
        QApplication::setActiveWindow(w);
        processEvents();
        return w;
    }

    // Only after open, since the window pointer is used unchecked.
    QLineEdit* field(const char* name) const { return w->field(name); }

    static QString current(ui::DataSource* d, const char* field)
    {
        // The marker keeps a list without current row apart from a row whose field is empty.
        auto rs = d->Recordset();
        return rs && !rs->Eof() && !rs->Bof() ? rs->value(QLatin1String(field)).toString() : QStringLiteral("<none>");
    }

    // A key pressed in Widget, as the keyboard sends it.
    static void key(QWidget* widget, int qtKey, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The text is passed separately because Qt does not derive it from the key code; a letter
        // sent without it would arrive as a key that types nothing.
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
        QApplication::sendEvent(widget, &release);
        processEvents();
    }
    static void type(QWidget* widget, const QString& letters)
    {
        for (QChar c : letters) {
            // Works for plain letters and digits: b becomes B, one after A, hence Key_B, and 2
            // becomes Key_2. The text keeps the letter as given.
            const int k = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A');
            key(widget, k, QString(c));
        }
    }
};

}  // namespace kxtest

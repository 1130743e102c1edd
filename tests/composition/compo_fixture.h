// The composition's test suite: the dossier window's suite (companies, dossiers, versions,
// customers, salesmen), a main window with its task buttons, the quote type's Word model made
// through the word processor, and helpers that make small texts and open compositions.
#pragma once

#include "app/composition_entry.h"
#include "composition/FCOMPO.h"
#include "dossiers/fdev_fixture.h"

#include "gword/G_WORD.h"
#include "platform/office/office.h"
#include "platform/ui/windows.h"
#include "settings/modelmaker.h"
#include "startup/FSPLASH.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <functional>

namespace kxtest {

// The type's model STD.dot, made once per test program and copied into each case's folder.
inline QString modelSource()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.path() + QStringLiteral("/STD.dot");
        QStringList written = settings::writeQuoteModels(dir.path() + QLatin1Char('/'), {{QStringLiteral("STD"), QStringLiteral("Standard")}});
        for (const QString& f : written)
            if (QFileInfo(f).fileName().compare(QStringLiteral("STD.DOT"), Qt::CaseInsensitive) == 0)
                path = f;
    }
    return path;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Word 97 files (and templates) are compound files; Office Open XML files are zip archives.
inline bool isWord97(const QString& path) { return fileBytes(path).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")); }
inline bool isOpenXml(const QString& path) { return fileBytes(path).startsWith("PK"); }

class CompoTest : public FdevTest {
protected:
    QWidget* menu = nullptr;
    QPushButton *btnDossiers = nullptr, *btnCompo = nullptr, *btnTypes = nullptr;

    void SetUp() override
    {
        FdevTest::SetUp();
        office::Process::shared(office::App::Writer)->setPinned(true);
        // The main window comes first: its task buttons.
        menu = new QWidget;
        menu->setObjectName(QStringLiteral("MENUDEV"));
        auto button = [&](const char* name, int x) {
            auto* b = new QPushButton(QString::fromLatin1(name), menu);
            b->setObjectName(QString::fromLatin1(name));
            b->setGeometry(x, 0, 40, 20);
            return b;
        };
        btnDossiers = button("CMD_M_DEVI_DEVIS", 3);
        btnTypes = button("CMD_M_TABL_TYPE", 46);
        btnCompo = button("CMD_M_COMPO", 89);
        btnCompo->hide();
        ui::load(menu);
        auto& a = app::applidev();
        a.Haut_Menu = 1200;
        a.Haut_Zone = 14000;
        a.Tab_ModCode = QStringList{QStringLiteral("CHQ"), QStringLiteral("VIR")};
        a.Tab_ModLib = QStringList{QStringLiteral("Chèque"), QStringLiteral("Virement")};
        a.Tab_CdpCode = QStringList{QStringLiteral("30J"), QStringLiteral("45F")};
        a.Tab_CdpLib = QStringList{QStringLiteral("30 jours net"), QStringLiteral("45 jours fin de mois")};
        com->Execute(QStringLiteral("UPDATE TCAL SET TCAL_TEL = '0611223344', TCAL_MAIL = 'jd@garage.fr' WHERE TCAL_CODE = 'JD'"));
        data::addRow(*com, QStringLiteral("TPAYS"), {{QStringLiteral("TPAYS_CODE"), QStringLiteral("FR")}, {QStringLiteral("TPAYS_LIBELLE"), QStringLiteral("France")}});
        com->Execute(QStringLiteral("UPDATE TCLI SET TCLI_ADR1 = '12 rue des Lilas', TCLI_ADR3 = 'Zone B', TCLI_CODP = '75001', "
                                    "TCLI_VILLE = 'Paris', TCLI_Pays = 'FR', TCLI_ModPaie = 'VIR', TCLI_CondPaie = '30J', "
                                    "TCLI_USER1 = 'U1', TCLI_USER2 = 'U2', TCLI_TVAIntra = 'FR123', TCLI_TauxMDO = 42.5 "
                                    "WHERE TCLI_CODE = 'C1'"));
        QFile::copy(modelSource(), q.folder() + QStringLiteral("STD.dot"));
        G_WORD::createGlWord();
        composition::registerFCOMPO();
    }

    void TearDown() override
    {
        if (auto* c = compo()) {
            c->Doc_Compo = {};   // closed without its question
            c->close();
            delete c;
        }
        for (QWidget* w : ui::loadedWindows())
            if (w->objectName() == QStringLiteral("FAcceuil") || w->objectName() == QStringLiteral("FTYP"))
                delete w;
        kxtest::processEvents();
        G_WORD::releaseGlWord();
        app::setCompositionEntry({});
        FdevTest::TearDown();
        delete menu;
    }

    composition::FCOMPO* compo() { return qobject_cast<composition::FCOMPO*>(ui::findWindow(QStringLiteral("FCOMPO"))); }

    // A text made from the type's model, with extra body text, saved as Word 97 at Path.
    void makeText(const QString& path, const QString& marker = QString(), int extraParagraphs = 0)
    {
        word::Application app = word::Application::create();
        word::Document doc = app.Documents().Add(q.folder() + QStringLiteral("STD.dot"));
        auto sel = app.Selection();
        sel.EndKey(word::wdStory);
        if (!marker.isEmpty())
            sel.TypeText(marker);
        for (int i = 0; i < extraParagraphs; ++i) {
            sel.TypeParagraph();
            sel.TypeText(QStringLiteral("Ligne de texte %1").arg(i));
        }
        doc.SaveAs(path, word::wdFormatDocument);
        doc.Close(word::wdDoNotSaveChanges);
    }

    // A text made by Build on a blank document, saved as Word 97 at Path.
    void makeCustomText(const QString& path, const std::function<void(word::Application&, word::Document&)>& build)
    {
        word::Application app = word::Application::create();
        word::Document doc = app.Documents().Add();
        build(app, doc);
        doc.SaveAs(path, word::wdFormatDocument);
        doc.Close(word::wdDoNotSaveChanges);
    }

    // The quote context of version NSeq of dossier ABC 7, as the dossier window's edit command sets it.
    composition::Contexte contexte(int nseq, bool nouveau)
    {
        composition::Contexte c;
        c.Dev_NumDoss = 7;
        c.Dev_NSeq = QString::number(nseq);
        c.Dev_Soc = QStringLiteral("ABC");
        c.Dev_TarMat = QStringLiteral("V");
        c.Dev_TarMO = QStringLiteral("R");
        c.Dev_Fichier = QStringLiteral("000%1_%2.ABC").arg(QStringLiteral("07"), QStringLiteral("%1").arg(nseq, 2, 10, QLatin1Char('0')));
        c.Dev_Modele = q.folder() + QStringLiteral("STD");
        c.Dev_Nouveau = nouveau;
        return c;
    }

    // Opens a composition the way the entry does, from Caller, and runs its first activation. The
    // dossier window hands its own header and takes back the composition's results; a window
    // named FTYP stands for the quote-type window (a model, no header); any other caller gives none.
    composition::FCOMPO* compose(QWidget* caller, const composition::Contexte& c)
    {
        app::EnteteDevis entete;
        app::AppliqueRetour retour;
        composition::Contexte k = c;
        if (auto* fdev = qobject_cast<dossiers::FDEV*>(caller)) {
            entete = fdev->enteteComposition();
            retour = [fdev, c](const app::RetourComposition& r) { fdev->appliqueRetourComposition(r, c); };
            // The salesman's name is the dossier window's own, as its edit command hands it.
            if (k.Dev_NomCal.isEmpty())
                k.Dev_NomCal = fdev->contexte().Dev_NomCal;
        } else if (caller != nullptr && caller->objectName() == QLatin1String("FTYP")) {
            entete.Origine = app::Lanceur::Modele;
        }
        return compose(caller, k, entete, retour);
    }
    composition::FCOMPO* compose(QWidget* caller, const composition::Contexte& c, const app::EnteteDevis& entete,
                                 const app::AppliqueRetour& retour)
    {
        auto* f = new composition::FCOMPO(caller, c, entete, retour);
        f->Form_Load();
        ui::load(f);
        f->show();
        f->Form_Activate();
        return f;
    }

    // The dossier window on dossier ABC 7, its customer current in the kept recordset.
    dossiers::FDEV& dossierWindow()
    {
        dossiers::FDEV& f = open();
        EXPECT_TRUE(go(QStringLiteral("ABC"), 7));
        app::applidev().RS_Cli->Seek(QStringLiteral("="), {QStringLiteral("C1")});
        return f;
    }

    static QString bookmark(const word::Document& doc, const QString& name)
    {
        return doc.Bookmarks().Exists(name) ? doc.Bookmarks()(name).Range().Text() : QStringLiteral("<absent>");
    }

    QString docsFolder() const { return startup::Rep_GestDoc() + QLatin1Char('/'); }
};

}  // namespace kxtest

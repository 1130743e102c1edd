// The import of the quote workbook's calculation into the quote text (Cmd_InsExcel): the import of
// the presentation type chosen, then the workbook's display switches and named values carried
// into the text's bookmarks, then the workbook closed and the spreadsheet quit.
//
// Whatever fails on the way is reported with its cause, and the display is given back as it was:
// the text's screen updating on, the transfer message hidden, the import button enabled and the
// hidden-text view as the user had it.
#include "composition/FCOMPO.h"
#include "composition/feuille_nomenclature.h"

#include "gword/G_WORD.h"
#include "platform/ui/msgbox.h"
#include "services/TRAD.h"
#include "startup/trap.h"

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

namespace composition {

namespace {

// The names of the nomenclature's columns: never carried into bookmarks.
bool estColonneNomenclature(const QString& nom)
{
    const QString n = nom.toUpper();
    return n == QLatin1String("CODART") || n == QLatin1String("QTE") || n == QLatin1String("CODFOURN")
           || n == QLatin1String("PRIXACH") || n.startsWith(QLatin1String("LIBART"));
}

bool estLogique(const QString& valeur)
{
    const QString v = valeur.toUpper();
    return v == QLatin1String("VRAI") || v == QLatin1String("TRUE") || v == QLatin1String("FAUX")
           || v == QLatin1String("FALSE");
}

}  // namespace

void Applique_Commutateurs(const excel::Workbook& classeur, word::Document& doc)
{
    word::Bookmarks signets = doc.Bookmarks();
    const excel::Worksheets feuilles = classeur.Worksheets();
    const int nFeuilles = feuilles.Count();
    for (int f = 1; f <= nFeuilles; ++f) {
        const excel::OLEObjects objets = feuilles.Item(f).OLEObjects();
        const int n = objets.Count();
        for (int i = 1; i <= n; ++i) {
            const excel::OLEObject objet = objets.Item(i);
            // The switches keep their case: a control "msk_option" is no switch.
            if (objet.OLEType() != excel::xlOLEControl || !objet.Name().startsWith(QLatin1String("MSK_")))
                continue;
            if (!signets.Exists(objet.Name()))
                continue;
            signets(objet.Name()).Range().Font().setHidden(objet.Value() ? word::wdFalse : word::wdTrue);
        }
    }
}

void Applique_ValeursNommees(const excel::Workbook& classeur, word::Document& doc)
{
    word::Bookmarks signets = doc.Bookmarks();
    const excel::Names noms = classeur.Names();
    const int n = noms.Count();
    for (int i = 1; i <= n; ++i) {
        const excel::Name nom = noms.Item(i);
        const QString texte = nom.name();
        if (estColonneNomenclature(texte) || !signets.Exists(texte))
            continue;
        const QString valeur = texteCellule(nom.RefersToRange().Value());
        if (estLogique(valeur))
            continue;
        // The value replaces the bookmark's text (an empty value deletes it) and the bookmark is
        // laid again over exactly what is there now, so that a later import finds it.
        word::Range r = signets(texte).Range();
        r.setText(valeur);
        signets.Add(texte.toUpper(), r);
    }
}

void FCOMPO::Cmd_InsExcel_Click()
{
    if (Gl_Excel.isNothing())
        return;
    if (!Affiche_Excel())
        return;
    Cmd_InsExcel->setEnabled(false);

    bool vueMasqueeAvant = false;
    bool vueChangee = false;
    bool termine = false;
    QString etape;
    auto rendAffichage = [&] {
        Frm_Message->lower();
        Frm_Message->hide();
        try {
            if (vueChangee)
                Obj_Word.ActiveWindow().View().setShowHiddenText(vueMasqueeAvant);
        } catch (...) {
        }
        try {
            Obj_Word.Activate();
        } catch (...) {
        }
        try {
            Obj_Word.setScreenUpdating(true);
        } catch (...) {
        }
        QApplication::restoreOverrideCursor();
        if (!termine)
            Cmd_InsExcel->setEnabled(true);
    };

    try {
        etape = QStringLiteral("options");
        Fl_OptionsExcel = false;
        excel::Worksheet active = Gl_Excel.ActiveSheet();
        Fl_OptionsExcel = Options_Presentes(active);
        Gl_Excel.setWindowState(excel::xlMinimized);

        Frm_Message->raise();
        Frm_Message->show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Obj_Word.Activate();
        Obj_Word.setScreenUpdating(false);

        etape = QStringLiteral("import");
        bool statut = true;
        if (Typ_Feuille == QLatin1String("X") || Typ_Feuille == QLatin1String("M"))
            Insert_Excel_XM(statut, Typ_Feuille);
        else if (Typ_Feuille == QLatin1String("A") || Typ_Feuille == QLatin1String("B"))
            Insert_Excel_AB();
        else if (Typ_Feuille == QLatin1String("C"))
            Insert_Excel_C();
        if (!statut) {
            // The workbook stays open and the spreadsheet started: the user may try again.
            rendAffichage();
            return;
        }

        etape = QStringLiteral("signets");
        excel::Workbook classeur = Gl_Excel.ActiveWorkbook();
        word::View vue = Obj_Word.ActiveWindow().View();
        vueMasqueeAvant = vue.ShowHiddenText();
        if (!vueMasqueeAvant) {
            vue.setShowHiddenText(true);
            vueChangee = true;
        }
        Applique_Commutateurs(classeur, Doc_Compo);
        Applique_ValeursNommees(classeur, Doc_Compo);
        if (vueChangee) {
            vue.setShowHiddenText(vueMasqueeAvant);
            vueChangee = false;
        }

        etape = QStringLiteral("fermeture");
        raise();
        activateWindow();
        if (!classeur.Saved()) {
            if (modeVersion()) {
                QApplication::restoreOverrideCursor();
                const int r = ui::MsgBox(TRAD(QStringLiteral("Voulez-vous conserver le calcul Excel")), ui::vbYesNo);
                QApplication::setOverrideCursor(Qt::WaitCursor);
                if (r == ui::vbYes) {
                    try {
                        Gl_Excel.setVisible(true);
                        Gl_Excel.Activate();
                    } catch (...) {
                    }
                    classeur.Close(true);
                } else {
                    classeur.Close(false);
                }
            } else {
                classeur.Close(false);
            }
        }
        quitteExcel();
        Nom_Classeur.clear();
        BXL_SHEETS->clear();
        termine = true;
    } catch (...) {
        const auto e = startup::currentError();
        rendAffichage();
        raise();
        ui::MsgBox(QStringLiteral("Proc. Cmd_InsExcel (") + etape + QStringLiteral(") : ") + e.description, ui::vbOKOnly);
        return;
    }
    rendAffichage();
}

}  // namespace composition

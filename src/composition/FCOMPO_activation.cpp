// The composition's activation: the first one reads the quote type's descriptive-text options into
// the options panel and brings the word processor forward; every one takes over what a creation
// window handed back, hides the program's other windows, copies the version's VAT rate and offers
// the designation refresh only while a type's model is composed.
#include "composition/FCOMPO.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/windows.h"
#include "services/values.h"
#include "startup/trap.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTimer>

namespace composition {

namespace {

// The options in the order the type's record gives them: field, box, caption.
struct OptionType {
    const char* champ;
    QCheckBox* FCOMPO::*boite;
};

// A Yes/No field: Null and anything that is not a number or a truth reads false.
bool vrai(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        return d != 0;
    return v.toBool();
}

}  // namespace

QString FCOMPO::codeTypeLanceur() const { return entete_.CodeType; }

bool FCOMPO::Lit_OptionsType(const QString& code)
{
    auto& a = app::applidev();
    if (!a.DB_Devis)
        return false;
    // The code goes to the query as a parameter: no type code can change the statement.
    auto rs = a.DB_Devis->OpenRecordset(QStringLiteral("select * from %1 where %2 = ?").arg(QString(data::TTYP::Table),
                                                                                            QString(data::TTYP::CODE)),
                                        db::dbOpenSnapshot, 0, {code});
    // No record (no type chosen, or a type deleted meanwhile): the boxes stay as the window made
    // them and the composition goes on.
    if (!rs || rs->Eof())
        return false;
    CTX_TitreCorps->clear();
    const QVariant corps = rs->value(QString(data::TTYP::TitreCorps));
    if (!corps.isNull())
        CTX_TitreCorps->setText(services::textOrEmpty(corps).trimmed());
    // Named here, inside the window: the boxes are its own.
    static const OptionType kOptions[] = {
        {data::TTYP::DART1A, &FCOMPO::BXK_DART1A},
        {data::TTYP::DART1F, &FCOMPO::BXK_DART1F},
        {data::TTYP::DART2A, &FCOMPO::BXK_DART2A},
        {data::TTYP::DART2F, &FCOMPO::BXK_DART2F},
        {data::TTYP::DTRF1, &FCOMPO::BXK_TRF1},
        {data::TTYP::DTRF2, &FCOMPO::BXK_TRF2},
        {data::TTYP::MaskET1, &FCOMPO::BXK_MskET1},
        {data::TTYP::MaskET2, &FCOMPO::BXK_MskET2},
        {data::TTYP::DART1A_HT, &FCOMPO::BXK_DART1A_HT},
        {data::TTYP::DART1F_HT, &FCOMPO::BXK_DART1F_HT},
        {data::TTYP::DART2A_HT, &FCOMPO::BXK_DART2A_HT},
        {data::TTYP::DART2F_HT, &FCOMPO::BXK_DART2F_HT},
        {data::TTYP::DTRF1_HT, &FCOMPO::BXK_TRF1_HT},
        {data::TTYP::DTRF2_HT, &FCOMPO::BXK_TRF2_HT},
        {data::TTYP::MaskHT1, &FCOMPO::BXK_MskHT1},
        {data::TTYP::MaskHT2, &FCOMPO::BXK_MskHT2},
        {data::TTYP::LibEnTitre, &FCOMPO::BXK_LibEnTitre},
        {data::TTYP::TitreEnGras, &FCOMPO::BXK_TitreEnGras},
        {data::TTYP::TitreSouligne, &FCOMPO::BXK_TitreSouligne},
    };
    for (const OptionType& o : kOptions)
        if (vrai(rs->value(QLatin1String(o.champ))))
            (this->*(o.boite))->setChecked(true);
    return true;
}

void FCOMPO::Form_Activate()
{
    // Cleared first: a box shown below activates the window again.
    const bool premiere = Fl_PremActiv;
    Fl_PremActiv = false;
    // A composition that could not open its text closes at its first activation.
    if (premiere && !Fl_Init) {
        QTimer::singleShot(0, this, &FCOMPO::Cmd_Close_Click);
        return;
    }
    // No step stops the others.
    auto etape = [](auto&& action) {
        startup::trapped([&] {
            action();
        }, [](const startup::ErrorInfo&) {});
    };
    if (premiere)
        etape([&] { Lit_OptionsType(codeTypeLanceur()); });

    // What a creation window or the code composition window handed back.
    etape([&] { Reprise_Creation(); });

    if (premiere)
        etape([&] { Premiere_Activation_Listes(); });

    // The program's other windows give way to the word processor, but while a creation window
    // opened from here is still up.
    if (!Obj_Word.isNothing() && !Fl_CreaArti) {
        QWidget* principale = ui::mainWindow();
        for (QWidget* w : ui::loadedWindows()) {
            if (w == this || w == principale || w->objectName() == QLatin1String("Fbulle"))
                continue;
            if (!premiere && w == Form_Compo.data())
                continue;
            etape([&] { w->hide(); });
        }
    }

    if (premiere && documentPresent())
        etape([&] { Cmd_Word_Click(); });

    // The version's VAT rate; the quote-type window has none and the field keeps its value.
    etape([&] {
        if (entete_.TauxTVA)
            CTX_TXTVA->setText(*entete_.TauxTVA);
    });

    // The designation refresh is for a type's model only.
    etape([&] { M_MAJLIBART->setVisible(!modeVersion()); });
}

}  // namespace composition

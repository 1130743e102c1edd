/*
 * Shows the documents linked to an article one at a time. Affiche_DocumentsArticle loads the
 * article's rows into the shared recordset filomar().RS_ProjDet, unloads a window left from an
 * earlier request and shows a new one. Showing it runs Form_Activate, which counts the rows and
 * calls Affiche_Photo for the first. The next button moves the same recordset on, and the window
 * unloads itself once it loses the activation.
 */
#include "startup/FARTINFOS.h"

#include "data/names.h"
#include "platform/sys/error.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/values.h"
#include "startup/M_FILOMAR.h"
#include "startup/trap.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

namespace startup {

namespace {

// Returned by reference so that the constructor can store the new window in it. The QPointer
// becomes null by itself when that window is destroyed, so the destructor has nothing to reset.
QPointer<FARTINFOS>& current()
{
    static QPointer<FARTINFOS> w;
    return w;
}

// Takes twips and returns the same pointer with its own type, so a control can be made, placed and
// assigned in one expression.
template <typename W>
W* place(W* w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPixels(QRect(left, top, width, height)));
    return w;
}

QString champ(const db::RecordsetPtr& rs, const char* name) { return services::textOrEmpty(rs->value(QString::fromLatin1(name))); }

}  // namespace

// The composition is not passed to Qt as a parent, so it does not own this window. The pointer is
// kept only for Form_Load, and must still be valid then.
FARTINFOS::FARTINFOS(QWidget* compo) : QWidget(nullptr, Qt::Window), compo_(compo)
{
    setObjectName(QStringLiteral("FARTINFOS"));
    setWindowTitle(QStringLiteral("Infos article"));
    resize(ui::twipsToPixels(4860), ui::twipsToPixels(4380));
    FRM_InfosCompl = place(ui::frame(this, QStringLiteral("FRM_InfosCompl"), QString()), 60, 0, 4740, 3780);
    IMG_Article = place(ui::label(FRM_InfosCompl, QStringLiteral("IMG_Article"), QString()), 120, 300, 4500, 2220);
    IMG_Article->setAlignment(Qt::AlignCenter);
    // A QLabel has no double-click signal, so eventFilter catches the event instead.
    IMG_Article->installEventFilter(this);
    CTL_PasDePhotos = place(ui::label(FRM_InfosCompl, QStringLiteral("CTL_PasDePhotos"), QStringLiteral("Pas de photos")), 120, 2580, 4500, 285);
    CTL_PasDePhotos->setAlignment(Qt::AlignCenter);
    // A full path can be long: it takes two lines rather than being cut.
    CTL_NOMDOC = place(ui::label(FRM_InfosCompl, QStringLiteral("CTL_NOMDOC"), QString()), 120, 2900, 4500, 480);
    CTL_NOMDOC->setWordWrap(true);
    CTL_NbPhotos = place(ui::label(FRM_InfosCompl, QStringLiteral("CTL_NbPhotos"), QString()), 120, 3420, 2400, 285);
    CMD_OuvrirPhoto = place(ui::commandButton(this, QStringLiteral("CMD_OuvrirPhoto"), QStringLiteral("Ouvrir document")), 60, 3870, 1800, 390);
    CMD_PhotoSuiv = place(ui::commandButton(this, QStringLiteral("CMD_PhotoSuiv"), QStringLiteral(">")), 1920, 3870, 600, 390);
    Cmd_FermerInfos = place(ui::commandButton(this, QStringLiteral("Cmd_FermerInfos"), QStringLiteral("Quitter")), 3600, 3870, 1200, 390);
    connect(CMD_OuvrirPhoto, &QPushButton::clicked, this, &FARTINFOS::CMD_OuvrirPhoto_Click);
    connect(CMD_PhotoSuiv, &QPushButton::clicked, this, &FARTINFOS::CMD_PhotoSuiv_Click);
    connect(Cmd_FermerInfos, &QPushButton::clicked, this, &FARTINFOS::Cmd_FermerInfos_Click);
    current() = this;
}

FARTINFOS::~FARTINFOS() = default;

// With a composition at top 600, 12000 wide and 9000 high, and a window 4380 high, the result is x
// = 6000 and y = 600 + 9000 - 4380 = 5220. The composition's left edge plays no part.
QPoint FARTINFOS::placement(const QRect& compoTwips, int ownHeightTwips)
{
    return {compoTwips.width() / 2, compoTwips.top() + compoTwips.height() - ownHeightTwips};
}

// Affiche_DocumentsArticle calls this before show, so the window first appears at its computed
// place. Without a composition it is not moved.
void FARTINFOS::Form_Load()
{
    ui::load(this);
    if (compo_) {
        const QRect c = ui::pixelsToTwips(compo_->frameGeometry());
        const QPoint p = placement(c, ui::pixelsToTwips(frameGeometry().height()));
        move(ui::twipsToPixels(p.x()), ui::twipsToPixels(p.y()));
    }
}

// Called from showEvent, so showing the window again goes back to the first document. Bof and Eof
// both true means no rows; the count is then blank, but Affiche_Photo still runs to set the
// labels.
void FARTINFOS::Form_Activate()
{
    ui::DoEvents();
    auto& rs = filomar().RS_ProjDet;
    if (rs && !(rs->Bof() && rs->Eof())) {
        // To the last row and back, so that the count is exact; the display starts again from
        // the first document.
        rs->MoveLast();
        rs->MoveFirst();
        CTL_NbPhotos->setText(QString::number(rs->RecordCount()) + QStringLiteral(" Photo(s)"));
    } else {
        CTL_NbPhotos->setText(QString());
    }
    Affiche_Photo();
}

// Starts from the "no photo" state, then ends in one of three ways: the picture, a "file not
// found" text, or, after an error, the file's type. nomDoc is declared outside the trapped block
// so that the error handler can use the name read before the failure; it stays empty if the
// recordset itself is missing.
void FARTINFOS::Affiche_Photo()
{
    IMG_Article->clear();
    IMG_Article->setVisible(false);
    IMG_Article->setToolTip(QString());
    CTL_PasDePhotos->setText(QStringLiteral("Pas de photos ..."));
    CTL_PasDePhotos->setVisible(true);
    CTL_NOMDOC->clear();
    CTL_NOMDOC->setVisible(false);
    ui::DoEvents();
    QString nomDoc;
    trapped(
        [&] {
            IMG_Article->setVisible(true);
            CTL_PasDePhotos->setVisible(false);
            ui::DoEvents();
            auto& rs = filomar().RS_ProjDet;
            if (!rs)
                throw sys::Error(QStringLiteral("Aucun document."));
            const QString pathDoc = champ(rs, data::TPROJ_DETAIL::PATHDOC);
            nomDoc = champ(rs, data::TPROJ_DETAIL::NOMDOC);
            // The two fields are joined with nothing between them, so PATHDOC must end with its
            // own separator.
            const QString chemin = pathDoc + nomDoc;
            CTL_NOMDOC->setText(chemin);
            CTL_NOMDOC->setVisible(true);
            IMG_Article->setToolTip(chemin);
            const QString local = sys::toLocalPath(chemin);
            if (QFileInfo(local).isFile()) {
                QPixmap picture;
                // Throwing is the ordinary route for a document that exists but is not a picture:
                // the handler below then shows its type.
                if (!picture.load(local))
                    throw sys::Error(QStringLiteral("Ce document n'est pas une image."));
                // Fits the picture inside the label without distortion. In a label of 300 by 148
                // pixels, a 600 by 400 picture becomes 222 by 148.
                IMG_Article->setPixmap(picture.scaled(IMG_Article->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
                return;
            }
            CTL_PasDePhotos->setText(QStringLiteral("Fichier introuvable ..."));
            CTL_PasDePhotos->setVisible(true);
        },
        [&](const ErrorInfo&) {
            CTL_NOMDOC->setVisible(true);
            // The type is looked up from the last three letters, then the last four: "photo.jpeg"
            // is tried as PEG and, if that gives nothing, as JPEG.
            QString type = Type_Fichier(nomDoc.right(3).toUpper());
            if (type.isEmpty())
                type = Type_Fichier(nomDoc.right(4).toUpper());
            if (type.isEmpty())
                type = QStringLiteral("Fichier de type non déterminé ...");
            CTL_PasDePhotos->setText(type);
            CTL_PasDePhotos->setVisible(true);
        });
}

// Goes round in a circle: with three rows, the click after the third meets Eof and returns to the
// first. The count can be relied on because Form_Activate has already visited the last row.
void FARTINFOS::CMD_PhotoSuiv_Click()
{
    auto& rs = filomar().RS_ProjDet;
    if (!rs || rs->RecordCount() <= 1)
        return;
    rs->MoveNext();
    if (rs->Eof())
        rs->MoveFirst();
    Affiche_Photo();
}

// Takes the path from the label, so it opens the document on show. Documents that are not pictures
// can be opened too, since Affiche_Photo leaves IMG_Article visible when loading fails. A missing
// file is ignored without a message.
void FARTINFOS::CMD_OuvrirPhoto_Click()
{
    const QString chemin = CTL_NOMDOC->text();
    if (!IMG_Article->isVisible() || chemin.isEmpty() || !QFileInfo(sys::toLocalPath(chemin)).isFile())
        return;
    Ouvre_Fichier(this, chemin);
}

void FARTINFOS::Cmd_FermerInfos_Click() { ui::unload(this); }

bool FARTINFOS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == IMG_Article && event->type() == QEvent::MouseButtonDblClick) {
        CMD_OuvrirPhoto_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FARTINFOS::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Form_Activate();
}

// active_ records that the window has been active at least once. Without it, an activation change
// arriving before the first activation would unload the window at once.
void FARTINFOS::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // The window goes as soon as another one takes the activation: a click in the composition,
    // or the program that opens a document coming to the front.
    if (isActiveWindow())
        active_ = true;
    else if (active_ && isVisible())
        ui::unload(this);
}

void FARTINFOS::closeEvent(QCloseEvent* event)
{
    // A close from the title bar must go through ui::unload as well; the test avoids unloading a
    // window twice.
    if (ui::isLoaded(this))
        ui::unload(this);
    QWidget::closeEvent(event);
}

FARTINFOS* Affiche_DocumentsArticle(QWidget* Compo, const QString& Code, const QString& Libelle)
{
    FARTINFOS* shown = nullptr;
    trapped(
        [&] {
            if (!Ouvre_Filomar() || Code.isEmpty())
                return;
            if (Charge_Documents(QStringLiteral("PLOVIR-ARTICLES"), Code) < 1)
                return;
            // Each request opens the window again with its own rows.
            if (FARTINFOS* old = current())
                ui::unload(old);
            auto* w = new FARTINFOS(Compo);
            w->Form_Load();
            w->show();
            w->setWindowTitle(Code);
            w->FRM_InfosCompl->setTitle(Libelle);
            // Set last, so a failure in an earlier step makes the function return null.
            shown = w;
        },
        [](const ErrorInfo&) {});
    return shown;
}

FARTINFOS* articleDocumentsWindow() { return current(); }

}  // namespace startup

/*
 * Gathers independent helpers for the application's windows, from text lookup and grid editing to
 * external programs and dossier counters. Several take their context from app::applidev(): the
 * quantity decimals, the stock folder and the open quote database. The document-link and mail
 * routines also depend on two callbacks kept here, which other code installs through the setters
 * before the routines can do their work. Failures take two ways out: some are shown in a message
 * box, others are thrown as sys::Error for the caller to handle.
 */
#include "startup/utilities.h"

#include "app/APPLIDEV.h"

#include "data/names.h"
#include "platform/sys/error.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/system.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/formats.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>

namespace startup {

namespace {

// Holds the installed callback in a function-local static, built on first use, so the setter works
// at any point of the start-up. Until it is set the std::function is empty and tests false.
ProjectRegistrar& registrar()
{
    static ProjectRegistrar r;
    return r;
}

// Same scheme as registrar(), for the mail callback.
MailComposer& composer()
{
    static MailComposer c;
    return c;
}

}  // namespace

// ---- Small utilities ------------------------------------------------------------------------

QString Lib_DepuisCode(const QString& Code, const QStringList& Codes, const QStringList& Libelles)
{
    for (qsizetype i = 0; i < Codes.size(); ++i) {
        // The first match decides even when it has no label: with two codes and one label, the
        // second code gives an empty text.
        if (Codes[i] == Code)
            return i < Libelles.size() ? Libelles[i] : QString();
    }
    return QString();
}

QString Format_Qte(const QVariant& Valeur) { return Format_Qte(Valeur, app::applidev().Gl_NbrDec); }

QString Format_Qte(const QVariant& Valeur, int NbrDec)
{
    // Kept as it came in, because the -1 case returns this text and not the number read below.
    const QString text = Valeur.toString();
    // Read as a number in every case: a field that is not a number is the caller's error.
    const double number = Valeur.typeId() == QMetaType::QString ? services::Val_Num(text) : Valeur.toDouble();
    if (NbrDec == -1)
        return text;
    // Negative counts other than -1 also end here and are written without decimals.
    if (NbrDec <= 0)
        return services::formatNumber(number, QStringLiteral("#######0"));
    return services::formatNumber(number, QStringLiteral("#######0.") + QString(NbrDec, QLatin1Char('0')));
}

bool Spread_SupprimeLigne(ui::BoundGrid& Grid)
{
    // Without a selected block, the range is set to the active row alone, from the left column to
    // the last one.
    if (!Grid.IsBlockSelected()) {
        Grid.setRow(Grid.ActiveRow());
        Grid.setRow2(Grid.ActiveRow());
        Grid.setCol(Grid.LeftCol());
        Grid.setCol2(Grid.MaxCols());
        Grid.setAction(2);
    }
    Grid.setRow(Grid.ActiveRow());
    Grid.setAction(5);
    // Remembered now because the loops below move the grid's current row: RowHidden() takes no
    // argument and answers for the row last set.
    const int R = Grid.Row();

    int visibles = 0;
    for (int r = 1; r <= Grid.MaxRows(); ++r) {
        Grid.setRow(r);
        if (!Grid.RowHidden())
            ++visibles;
    }
    if (visibles > 0) {
        int found = 0;
        // Looks downwards from R first. The second loop runs only if this one finds nothing, and
        // the two together cover rows 1 to MaxRows, so with at least one visible row found cannot
        // stay 0. For example, with R = 3 of 4 rows and rows 3 and 4 hidden, the second loop stops
        // at row 2 if it is visible.
        for (int r = std::max(R, 1); r <= Grid.MaxRows() && !found; ++r) {
            Grid.setRow(r);
            if (!Grid.RowHidden())
                found = r;
        }
        for (int r = std::min(R, Grid.MaxRows()); r >= 1 && !found; --r) {
            Grid.setRow(r);
            if (!Grid.RowHidden())
                found = r;
        }
        Grid.setRow(found);
    } else {
        // Hidden rows may still exist here, so the new row goes after them and is addressed by the
        // new MaxRows.
        Grid.setMaxRows(Grid.MaxRows() + 1);
        Grid.setRow(Grid.MaxRows());
        Grid.setCol(1);
    }

    Grid.setChangeMade(true);
    if (Grid.IsBlockSelected())
        Grid.setAction(14);
    Grid.setRedraw(true);

    // The first unlocked column of the row takes the cursor; with every column locked the last
    // one stays current.
    for (int c = 1; c <= Grid.MaxCols(); ++c) {
        Grid.setCol(c);
        if (!Grid.Lock())
            break;
    }
    Grid.setAction(0);
    Grid.setEditModePermanent(true);
    Grid.setEditMode(true);
    return true;
}

QVariant Est_LectureSeule(const QString& Chemin)
{
    const QFileInfo file(sys::toLocalPath(Chemin));
    // Tested before the name, so a missing file raises the error even when its name begins with a
    // dot.
    if (!file.exists())
        throw sys::Error(QStringLiteral("Fichier introuvable : %1").arg(Chemin));
    // Folders leave here too, with the empty value, whatever their permissions.
    if (!file.isFile() || file.fileName().startsWith(QLatin1Char('.')))
        return QVariant();
    if (!(file.permissions() & QFileDevice::WriteOwner))
        return 1;
    return QVariant();
}

// ---- Document links -------------------------------------------------------------------------

void setProjectRegistrar(ProjectRegistrar r) { registrar() = std::move(r); }

// The caller makes sure at least one flag is set; with both false the text would announce a
// problem and list none. An empty stock folder shows as <FILOMAR.MDB>.
QString liensDocIncompleteMessage(bool baseMissing, bool viewerMissing, const QString& stockFolder)
{
    const QString crlf = QStringLiteral("\r\n");
    QString message = QStringLiteral("Configuration de la gestion des liens documentaires incomplète ...") + crlf;
    if (baseMissing)
        message += QStringLiteral("- Base de données <") + stockFolder + QStringLiteral("FILOMAR.MDB> introuvable") + crlf;
    if (viewerMissing)
        message += QStringLiteral("- Visionneuse VFilomar.exe manquante") + crlf;
    message += crlf;
    message += QStringLiteral("Contacter TESSAVINE pour finaliser sa mise en oeuvre ...") + crlf;
    return message;
}

void Lance_LiensDoc(const QString& Projet, const QString& Cle)
{
    const QString stockFolder = app::applidev().Rep_Stock;
    // Joined without a separator, so Rep_Stock has to end with one.
    const QString base = stockFolder + QStringLiteral("FILOMAR.MDB");
    QString programFolder = sys::programFolder();
    // The parent folder of the program's folder.
    const QString viewer = QDir(programFolder).absoluteFilePath(QStringLiteral("../VFilomar.exe"));
    // The empty folder is tested first, since the path would otherwise be the bare file name. A
    // folder bearing the database's name does not pass isFile().
    const bool baseMissing = stockFolder.isEmpty() || !QFileInfo(sys::toLocalPath(base)).isFile();
    // cleanPath resolves the "..": a program folder /x/bin gives /x/VFilomar.exe.
    const bool viewerMissing = !QFileInfo(QDir::cleanPath(viewer)).isFile();
    if (baseMissing || viewerMissing) {
        ui::MsgBox(services::TRAD(liensDocIncompleteMessage(baseMissing, viewerMissing, stockFolder)), ui::vbOKOnly);
        return;
    }
    // Only this project needs its row registered; others go straight to the viewer. Registration
    // comes before the launch, so an exception from the callback leaves the viewer unstarted.
    if (Projet == QLatin1String("PLOVIR-DEVIS")) {
        if (!registrar()) {
            ui::MsgBox(services::TRAD(QStringLiteral("La gestion des liens documentaires n'est pas encore disponible dans cette version.")),
                       ui::vbOKOnly | ui::vbInformation);
            return;
        }
        registrar()(Projet);
    }
    // One argument: folder, project and key separated by commas, passed as it is (no shell).
    const QString argument = stockFolder + QLatin1Char(',') + Projet + QLatin1Char(',') + Cle;
    // A failed launch is thrown to the caller, unlike the incomplete configuration above, which is
    // shown here.
    if (!sys::startProgram(QDir::cleanPath(viewer), {argument}))
        throw sys::Error(QStringLiteral("Impossible de lancer la visionneuse %1").arg(QDir::cleanPath(viewer)));
}

// ---- Mail -----------------------------------------------------------------------------------

void setMailComposer(MailComposer c) { composer() = std::move(c); }

void Envoi_Mail_PJ(const QString& PieceJointe, const QString& Sujet, const QString& Destinataire)
{
    ui::DoEvents();
    // Each way out below puts the default pointer back, or the hourglass would stay after the
    // call.
    ui::setMousePointer(ui::vbHourglass);
    try {
        if (!composer())
            throw sys::Error(QStringLiteral("la messagerie n'est pas configurée sur ce poste."));
        composer()(PieceJointe, Sujet, Destinataire);
    } catch (const ui::UnexpectedDialog&) {
        // Handlers are tried in order, so this one has to stand before the general one to let the
        // unexpected box through instead of reporting it as a mail failure.
        ui::setMousePointer(ui::vbDefault);
        throw;
    } catch (const std::exception& e) {
        // Restored before the box opens, so the user does not answer it under an hourglass.
        ui::setMousePointer(ui::vbDefault);
        ui::MsgBox(QStringLiteral("Envoi mail: ") + QString::fromUtf8(e.what()), ui::vbOKOnly);
        return;
    }
    ui::setMousePointer(ui::vbDefault);
}

// ---- Dragging a frame -----------------------------------------------------------------------

namespace {
// In twips, 1440 to the inch: about a fifth of an inch.
constexpr double CornerZone = 300;
// There is no lower limit, so negative positions count as inside; a drag up or to the left, where
// the pointer passes beyond the frame's corner, goes on.
bool inCorner(double x, double y) { return x <= CornerZone && y <= CornerZone; }
}  // namespace

void Deplace_Debut(QWidget* Cadre, int Bouton, double x, double y)
{
    Cadre->unsetCursor();
    if (Bouton == 1 && inCorner(x, y))
        Cadre->setCursor(Qt::SizeAllCursor);
}

void Deplace_Cadre(QWidget* Cadre, int Bouton, double x, double y)
{
    // Cleared on each move, so the move pointer disappears as soon as the mouse leaves the corner
    // zone.
    Cadre->unsetCursor();
    if (!inCorner(x, y))
        return;
    Cadre->setCursor(Qt::SizeAllCursor);
    // The position is relative to the frame, so adding it to the frame's own brings the corner
    // under the pointer: a left edge at 1000 with x = 120 moves to 1120. A single move beyond 300
    // twips right or down falls outside the zone and does not drag.
    if (Bouton == 1)
        ui::moveTwips(Cadre, ui::leftTwips(Cadre) + static_cast<int>(x), ui::topTwips(Cadre) + static_cast<int>(y));
}

// ---- Dossier counters -----------------------------------------------------------------------

void Actu_NumDossiers()
{
    if (!app::applidev().DB_Devis)
        throw sys::Error(QStringLiteral("La base des devis n'est pas ouverte."));
    Actu_NumDossiers(*app::applidev().DB_Devis);
}

void Actu_NumDossiers(db::Database& base)
{
    // Opened as a dynaset because the loop edits its rows.
    auto societes = base.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(data::TSOC::Table), QLatin1String(data::TSOC::CODE)),
        db::dbOpenDynaset);
    // The company code is bound as a parameter for each row, so it needs no quoting in the SQL
    // text.
    const QString maxi = QStringLiteral("SELECT Max(%1) AS MAXI FROM %2 WHERE %3 = ?")
                             .arg(QLatin1String(data::TDOS::NUMDOSS), QLatin1String(data::TDOS::Table),
                                  QLatin1String(data::TDOS::SOC));
    while (!societes->Eof()) {
        const QVariant code = societes->value(QLatin1String(data::TSOC::CODE));
        const QVariant counter = societes->value(QLatin1String(data::TSOC::NSEQ));
        auto highest = base.OpenRecordset(maxi, db::dbOpenSnapshot, 0, {code});
        // Max over no dossiers gives one row holding null, not an empty result; both cases end as
        // a null here.
        const QVariant top = highest->Eof() ? QVariant() : highest->value(0);
        highest->Close();
        // An empty counter stays empty; a company without dossiers keeps its counter.
        if (!counter.isNull() && !top.isNull() && counter.toDouble() < top.toDouble()) {
            // Reached only when the counter lags: 98 against a highest dossier of 105 becomes 105,
            // while 110 is left alone. Edit has to come before setValue, and Update writes the
            // row.
            societes->Edit();
            societes->setValue(QLatin1String(data::TSOC::NSEQ), top);
            societes->Update();
        }
        societes->MoveNext();
    }
    societes->Close();
}

}  // namespace startup

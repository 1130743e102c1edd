/*
 * Replaces the texts of the program by their stored translations, one string at a time or for a
 * whole window. Both forms of TRAD and the window walk of Traduit_Form end in translate, which
 * calls lookUp on the recordset held in the shared TRADUCTION state. Language 0 means no
 * translation, and then the recordset is not needed; for any other language it must be open
 * beforehand. A text without a translation, or whose look-up fails, comes back as it was, so
 * callers need no error path of their own.
 */
#include "services/TRAD.h"

#include "data/names.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

#include <optional>

namespace services {

TRADUCTION& traduction()
{
    static TRADUCTION state;
    return state;
}

void resetTraduction()
{
    traduction() = TRADUCTION{};
}

// Hands the text back unchanged, so the converted and the raw (brut) results of translate are the
// same string.
QString Convertit_Texte(const QString& texte)
{
    return texte;
}

namespace {

int leadingSpaces(const QString& s)
{
    int n = 0;
    while (n < s.size() && s.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

int trailingSpaces(const QString& s)
{
    int n = 0;
    while (n < s.size() && s.at(s.size() - 1 - n) == QLatin1Char(' '))
        ++n;
    return n;
}

// The stored translation of the trimmed text, or nothing. Only blanks count as the blanks that
// are kept around a text: tabs and line breaks belong to the text.
std::optional<QString> lookUp(const QString& texte)
{
    auto& t = traduction();
    if (!t.RS_Trad)
        throw db::Error(91, QStringLiteral("La table des traductions n'est pas ouverte."));
    // For "  Nom " the lead is 2 and the trail 1, which leaves "Nom". A text of blanks alone is
    // counted wholly as lead, with trail 0, or its blanks would be counted twice and the length
    // passed to mid would be negative.
    const int lead = leadingSpaces(texte);
    const int trail = lead == texte.size() ? 0 : trailingSpaces(texte);
    const QString trimmed = texte.mid(lead, texte.size() - lead - trail);
    // The index is searched on the first 20 characters, while the match is decided on the whole
    // text without regard to case, so long texts with the same beginning are told apart.
    const QString key = trimmed.left(20);
    const QString wanted = trimmed.toUpper();

    // This is the shared recordset itself, so each look-up moves its current row.
    auto& rs = *t.RS_Trad;
    rs.Seek(QStringLiteral(">="), {key});
    db::DBEngine::Idle(db::dbFreeLocks);
    if (rs.NoMatch() || rs.Eof())
        return std::nullopt;
    // Starts on the row found by Seek and returns the first full match. For the key "nom", a row
    // "NUM" does not end the scan, because "n" has a higher character code than "N"; a row "num"
    // does.
    for (;;) {
        if (rs.value(QString(data::TTRAD::VALEUR)).toString().toUpper() == wanted)
            return rs.value(QString(data::TMP_TRAD::TRAD)).toString();
        rs.MoveNext();
        if (rs.Eof())
            return std::nullopt;
        const QString abrege = rs.value(QString(data::TMP_TRAD::ABREGE)).toString();
        if (abrege.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        // Past the rows that can share the key: the index is ordered without regard to case,
        // so only an abbreviation greater by character code ends the scan.
        if (QString::compare(key, abrege, Qt::CaseSensitive) < 0)
            return std::nullopt;
    }
}

QString translate(const QString& texte, bool brut)
{
    if (traduction().Gl_Langue == 0)
        return texte;
    try {
        const auto found = lookUp(texte);
        if (!found)
            return texte;
        // The blanks were left out of the search, so they are counted again on the source text and
        // put back around the translation; captions padded with spaces keep their layout.
        const int lead = leadingSpaces(texte);
        const int trail = lead == texte.size() ? 0 : trailingSpaces(texte);
        const QString result = QString(lead, QLatin1Char(' ')) + *found + QString(trail, QLatin1Char(' '));
        return brut ? result : Convertit_Texte(result);
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Proc. TRAD : ") + e.description(), ui::vbOKOnly);
    } catch (const ui::UnexpectedDialog&) {
        // Must stand before the general handler, so that this exception reaches the caller instead
        // of being turned into a message box.
        throw;
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("Proc. TRAD : ") + QString::fromUtf8(e.what()), ui::vbOKOnly);
    }
    return texte;
}

// Each property is translated when it holds text; an empty one stays empty without a look-up.
template <typename Get, typename Set>
void translateProperty(Get get, Set set, bool brut = false)
{
    const QString value = get();
    if (!value.isEmpty())
        set(translate(value, brut));
}

void translateTipAndTag(QWidget* w, bool withTip = true)
{
    if (withTip)
        translateProperty([&] { return w->toolTip(); }, [&](const QString& s) { w->setToolTip(s); });
    translateProperty([&] { return ui::tag(w); }, [&](const QString& s) { ui::setTag(w, s); });
}

// A list combo's rows and the list it opens are data, never translated; the combo takes only the
// translation font.
bool insideListCombo(const QWidget* w, const QWidget* window)
{
    // The walk begins with the widget itself, so the combo is covered as well as its inner parts,
    // and it stops at the window being translated.
    for (const QWidget* p = w; p != nullptr && p != window; p = p->parentWidget())
        if (qobject_cast<const ui::BoundListCombo*>(p))
            return true;
    return false;
}

// Picks the properties to translate by the first type that matches, so the order of the tests
// matters: a specialised class has to come before its base. A widget of a type not listed here is
// left as it is.
void translateControl(QWidget* w)
{
    if (auto* bound = qobject_cast<ui::BoundGrid*>(w)) {
        // The bound grids keep their column headers themselves: each header, empty or not.
        for (int col = 1; col <= bound->MaxCols(); ++col)
            bound->setColHeaderText(col, translate(bound->ColHeaderText(col), false));
        translateProperty([&] { return w->toolTip(); }, [&](const QString& s) { w->setToolTip(s); });
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        translateProperty([&] { return label->text(); }, [&](const QString& s) { label->setText(s); });
        translateTipAndTag(w);
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
        // A check box is also a QAbstractButton; tested after it, it would have its tool tip
        // translated too, which this branch leaves out.
        translateProperty([&] { return check->text(); }, [&](const QString& s) { check->setText(s); });
        translateTipAndTag(w, false);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        translateProperty([&] { return button->text(); }, [&](const QString& s) { button->setText(s); });
        translateTipAndTag(w);
    } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)
               || qobject_cast<QPlainTextEdit*>(w)) {
        translateTipAndTag(w);
    } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
        translateProperty([&] { return frame->title(); }, [&](const QString& s) { frame->setTitle(s); },
                          true);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            translateProperty([&] { return tabs->tabText(i); }, [&](const QString& s) { tabs->setTabText(i, s); });
        translateProperty([&] { return w->toolTip(); }, [&](const QString& s) { w->setToolTip(s); });
    } else if (auto* grid = qobject_cast<QTableView*>(w)) {
        // Every column header is passed, empty or not.
        if (auto* model = grid->model()) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QString header = model->headerData(c, Qt::Horizontal).toString();
                model->setHeaderData(c, Qt::Horizontal, translate(header, false));
            }
        }
        translateProperty([&] { return w->toolTip(); }, [&](const QString& s) { w->setToolTip(s); });
    }
}

}  // namespace

QString TRAD(const QString& Texte)
{
    return translate(Texte, false);
}

QString TRAD(const QString& Texte, bool /*Brut*/)
{
    return translate(Texte, true);
}

// Translates the title, then all descendants of the window, then its actions. It works on the
// texts as they stand, so a second call looks up the translated texts and not the original ones.
// Texts set afterwards are not covered.
void Traduit_Form(QWidget* Feuille)
{
    const auto& t = traduction();
    if (t.Gl_Langue == 0 || !Feuille)
        return;
    Feuille->setWindowTitle(TRAD(Feuille->windowTitle()));

    const auto children = Feuille->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (qobject_cast<QMenu*>(w))
            continue;  // menus are translated through their items below
        if (!t.Gl_Font.isEmpty()) {
            // Only the family changes; size, weight and style come from the widget's current font.
            // This is done before the list combo test, so those combos get the font too.
            QFont f = w->font();
            f.setFamily(t.Gl_Font);
            w->setFont(f);
        }
        if (!insideListCombo(w, Feuille))
            translateControl(w);
    }
    // Menu items, drop-down titles included; a separator keeps its dash.
    const auto actions = Feuille->findChildren<QAction*>();
    // The search goes through all levels, so the actions owned by submenus and tool bars of the
    // window are reached as well.
    for (QAction* a : actions) {
        if (a->isSeparator() || a->text() == QLatin1String("-"))
            continue;
        translateProperty([&] { return a->text(); }, [&](const QString& s) { a->setText(s); });
    }
}

}  // namespace services

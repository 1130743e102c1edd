// What the dossier window's files share: the messages and list query the window uses in several
// areas, the reading of a field, the error boxes of its procedures, and the makers of its controls
// (named as the program names them, placed in twips inside their parent).
#pragma once

#include "platform/sys/paths.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "startup/trap.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QVariant>

namespace dossiers::fdev {

inline const QString kSaisie = QStringLiteral("Enregistrez ou annulez d'abord votre saisie");
inline const QString kListeDoss = QStringLiteral("select * from TDOS order by TDOS_SOC, TDOS_NUMDOSS DESC;");

inline QString txt(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Places a control in twips inside its parent.
template <typename W>
W* place(W* w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPixels(QRect(left, top, width, height)));
    return w;
}

inline QString errorText(const startup::ErrorInfo& e) { return e.description; }

// The procedure's box: its name, then what failed, untranslated.
inline void report(const QString& prefix)
{
    const startup::ErrorInfo e = startup::currentError();
    ui::MsgBox(prefix + errorText(e));
}

inline void reportNumbered(const QString& prefix, const QString& sep)
{
    const startup::ErrorInfo e = startup::currentError();
    ui::MsgBox(prefix + QString::number(e.number) + sep + e.description);
}

// The window's task button lives in the main window; without one (the window opened on its own)
// there is no button to show or hide.
inline bool hasTaskButton()
{
    QWidget* main = ui::mainWindow();
    return main && ui::control(main, QStringLiteral("CMD_M_DEVI_DEVIS"));
}

inline QString localFolder(const QString& stored) { return stored.isEmpty() ? QString() : sys::toLocalPath(stored); }

// ---- Control makers -------------------------------------------------------------------------

inline QGroupBox* frame(QWidget* parent, const char* name, const QString& caption)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}
inline QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
inline QLineEdit* box(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
inline ui::BoundTextBox* bound(QWidget* parent, const char* name, ui::DataSource* src, const QString& field, int maxLength)
{
    auto* b = new ui::BoundTextBox(parent, QString::fromLatin1(name));
    b->setDataField(field);
    b->setDataSource(src);
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    return b;
}
inline QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

// The captions of the list tools (selection, search, sort, print, export), shared by the three lists.
inline constexpr const char* kToolCaptions[5] = {"Sélection", "Recherche", "Classement", "Impression", "Excel"};

}  // namespace dossiers::fdev

// Translation of messages and windows. The user interface is written in French; when the
// workstation's settings choose another language and the translation table holds rows, TRAD turns
// one French text into that language and Traduit_Form translates a whole window. With no language
// chosen both change nothing.
#pragma once

#include "platform/db/db.h"

#include <QString>

class QWidget;

namespace services {

// The translation state the two services read. The start-up fills it (language settings of the
// suite settings file, then the translation table copied into the work database) and it lives for
// the program's run.
struct TRADUCTION {
    qint16 Gl_Langue = 0;      // 0: French, nothing translated; n: column T_TRAD<n>
    qint16 Gl_Charset = 0;     // character set of translated windows (kept; Qt is Unicode)
    QString Gl_Font;           // font name of translated windows; empty: fonts unchanged
    db::RecordsetPtr RS_Trad;  // TMP_TRAD of the work database, current index NTX_ABREGE
};

TRADUCTION& traduction();
// Back to the state of a program that has loaded nothing (tests start each case from it).
void resetTraduction();

// The translation of Texte with its leading and trailing blanks kept, or Texte unchanged when
// there is no translation, no language, or an error (then shown as "Proc. TRAD : ...").
// A found translation passes through Convertit_Texte.
QString TRAD(const QString& Texte);
// The same, giving a found translation as stored (the Brut form: frame captions, report texts).
QString TRAD(const QString& Texte, bool Brut);

// Translates the caption, the controls and the menu items of a window in place, and gives its
// controls the translation font.
void Traduit_Form(QWidget* Feuille);

// The code-page conversion of a found translation. The translation database holds Unicode text,
// so a translation comes out of it ready to show and is returned as it is; a translation
// database written in another code page would be decoded here (sys::decodeCodePage), once per
// found text, and nowhere else.
QString Convertit_Texte(const QString& texte);

}  // namespace services

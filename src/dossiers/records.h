// Dossiers and versions: the names derived from their keys (a version's quote text, the texts of
// every version of a dossier, the dossier key) and the room those names leave.
//
// A quote text is named after the last five digits of its dossier number and the last two of its
// version number, with the company code as the file's only extension: dossier 42, version 3 of
// company ABC is 00042_03.ABC. A number beyond that room would give the name of another dossier's
// or version's text, so the program gives no dossier number above 99999 and no version above 99.
#pragma once

#include <QString>
#include <QStringList>

namespace dossiers {

inline constexpr qint64 MaxNumeroDossier = 99999;
inline constexpr int MaxNumeroVersion = 99;

// 00042_03.ABC
QString nomTexteDevis(qint64 numDoss, int nseq, const QString& soc);
// The same from the texts the window shows (a number field and a version field).
QString nomTexteDevis(const QString& numDoss, const QString& nseq, const QString& soc);
// 00042_??.ABC: each "?" stands for one character.
QString motifTextesDossier(qint64 numDoss, const QString& soc);
// True when FileName matches Pattern ("?" one character, "*" any run), without regard to case.
bool correspondMotif(const QString& fileName, const QString& pattern);
// ABC00042: the company code, then the number on five digits.
QString cleDossier(const QString& soc, qint64 numDoss);

// The files of Folder (a local folder) whose names match Pattern; full paths, sorted.
QStringList fichiersSelonMotif(const QString& folder, const QString& pattern);

}  // namespace dossiers

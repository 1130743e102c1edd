// The quote types' Word models in the texts folder: "<code>.DOT" for each type, "VIDE.DOT" the
// empty model every new one starts from. Names are matched without regard to case (".DOT" and
// ".dot" alike). Every failure raises sys::Error with a description the user can read; a copy is
// written whole or not at all. A code that cannot name a file (a path separator, "..", a
// character a file name cannot hold) reaches no file: it is refused, and its model never exists.
#pragma once

#include <QString>

namespace settings {

// The model of a type: the file that exists under any case, else "<folder>/<code>.DOT".
QString modelPath(const QString& code);
bool modelExists(const QString& code);
// The empty model VIDE.DOT.
QString emptyModelPath();

// Copies a file over Target (an existing file of that name is replaced).
void copyModelFile(const QString& source, const QString& target);
// Gives the model of FromCode the name of ToCode's model; refused when the model is missing or
// when another file already has the new name.
void renameModel(const QString& fromCode, const QString& toCode);
// Deletes the model of Code; refused when it does not exist.
void deleteModel(const QString& code);

}  // namespace settings

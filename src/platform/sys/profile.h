// Settings files.
//
// The suite settings file (muraldis.ini) is read the way every module of the suite reads it:
// Windows-1252 text, lines ended by CR LF or CR (LF alone accepted too), each line trimmed of
// blanks, reading stops at the end of the file or at the first line that is empty once trimmed.
// A setting line begins with its key, in any case, followed directly by "=" or by one blank and
// "=" (two blanks or a tab before "=" make the line unrecognised). The readers of the start-up
// pick the keys they want from the lines with the helpers below.
//
// IniFile is a plain sectioned settings file for the program's own settings, written whole or
// not at all.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace sys {

// The lines of a suite settings file up to its first empty line, each trimmed; nullopt when the
// file does not exist. Throws sys::Error when the file exists but cannot be read.
std::optional<QStringList> readSettingLines(const QString& localPath);

// True when the (trimmed) line sets Key: it begins with KEY= or KEY =, in any case.
bool isSettingLine(const QString& line, const QString& key);

// Plain form: the text after the first "=" of the line, trimmed; nullopt when the line has no
// "=" or nothing after it. (The caller has checked the key.)
std::optional<QString> plainValue(const QString& line);

// Quoted form: taken only when the line ends with a double quote: the text between the first
// double quote and that final one, unchanged; nullopt otherwise (also when the only double
// quote is the last character).
std::optional<QString> quotedValue(const QString& line);

// Switch form: true ("off") when the last three characters of the line, upper-cased, are "OFF".
bool switchIsOff(const QString& line);

// Prefixed form: the rest of the line after its key and "=" (or " ="), trimmed; nullopt when
// the line does not set Key.
std::optional<QString> prefixedValue(const QString& line, const QString& key);

// The line with every blank removed (the SITE and CALENDRIER tests work on it).
QString withoutSpaces(const QString& line);

// A sectioned settings file ("[section]" lines, "key=value" lines, ";" comments). Keys and
// sections match in any case; the file's text is UTF-8. save() writes the whole file to a
// temporary file in the same folder and renames it over the target.
class IniFile {
public:
    IniFile() = default;
    // Loads the file; a missing file gives an empty IniFile. Throws sys::Error when it exists
    // but cannot be read.
    static IniFile load(const QString& localPath);

    std::optional<QString> value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Writes the file whole or not at all; throws sys::Error on failure.
    void save(const QString& localPath) const;

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    std::vector<Section> sections_;
};

}  // namespace sys

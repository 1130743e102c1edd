/*
 * Reads two kinds of settings text. For the suite's file, readSettingLines decodes the bytes, cuts
 * them into lines and hands back the trimmed ones; the caller then picks a line by its key and
 * takes the value with the helper for its form. IniFile is separate: load parses sections and keys
 * into memory, the accessors work on that copy, and nothing reaches the disk before save. Both
 * share splitLines, and both throw Error when an existing file cannot be opened.
 */
#include "platform/sys/profile.h"

#include "platform/sys/codepage.h"
#include "platform/sys/error.h"
#include "platform/sys/files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace sys {

namespace {

// Trims blanks only (the settings files are hand-edited text; a tab is not a blank for the
// key tests, which is why a tab before "=" leaves a line unrecognised).
QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// Splits text at CR LF, CR or LF.
QStringList splitLines(const QString& text) {
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            // CR LF is one line end. Without this skip the LF would add an empty line after the
            // text line, and readSettingLines would stop there.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

// The suite's settings file is Windows-1252 text written on Windows workstations; one edited on
// this workstation is UTF-8. Valid UTF-8 is taken as such (plain ASCII reads the same either
// way); anything else as Windows-1252, its five unassigned bytes kept as the control characters
// of the same value rather than refusing the whole file.
QString decodeSettingsText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // An accented byte of Windows-1252 text, such as E9 (é) before a plain letter, is not valid
    // UTF-8, so such a file fails here and goes on to the second decoding.
    if (!utf8.hasError())
        return text;
    try {
        return decodeCodePage(bytes, QStringLiteral("windows-1252"));
    } catch (const Error&) {
        QString out;
        out.reserve(bytes.size());
        for (const char byte : bytes) {
            const QByteArray one(1, byte);
            try {
                out += decodeCodePage(one, QStringLiteral("windows-1252"));
            } catch (const Error&) {
                out += QChar(static_cast<unsigned char>(byte));
            }
        }
        return out;
    }
}

}  // namespace

std::optional<QStringList> readSettingLines(const QString& localPath) {
    QFileInfo info(localPath);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Le fichier %1 ne peut pas être lu : %2")
                        .arg(localPath, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    QStringList result;
    for (const QString& raw : splitLines(decodeSettingsText(bytes))) {
        const QString line = trimBlanks(raw);
        // The first blank line ends the reading, whatever follows. A file that begins with one
        // gives an empty list, which a caller can tell from the nullopt of a missing file.
        if (line.isEmpty())
            break;
        result.append(line);
    }
    return result;
}

bool isSettingLine(const QString& line, const QString& key) {
    const QString upperKey = key.toUpper();
    // Cutting the line to the key's length plus one makes the test exact: for key SITE, "Site=3"
    // gives "SITE=" and matches, while "SITES=3" gives "SITES" and does not. The longer cut below
    // allows one blank, as in "Site = 3".
    const QString head1 = line.left(upperKey.size() + 1).toUpper();
    const QString head2 = line.left(upperKey.size() + 2).toUpper();
    return head1 == upperKey + u'=' || head2 == upperKey + QStringLiteral(" =");
}

std::optional<QString> plainValue(const QString& line) {
    // The first "=" splits the line, so "A=B=C" gives "B=C".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    const QString value = trimBlanks(line.mid(eq + 1));
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> quotedValue(const QString& line) {
    if (!line.endsWith(u'"'))
        return std::nullopt;
    const qsizetype first = line.indexOf(u'"');
    const qsizetype last = line.size() - 1;
    // The final quote must not be the first one too. X="" gives an empty text, not nullopt, and
    // X="a"b" gives a"b, the inner quote being kept.
    if (first >= last)
        return std::nullopt;
    return line.mid(first + 1, last - first - 1);
}

bool switchIsOff(const QString& line) {
    return line.right(3).toUpper() == QStringLiteral("OFF");
}

std::optional<QString> prefixedValue(const QString& line, const QString& key) {
    // Unlike plainValue, a key with nothing after its "=" gives an empty text here, so nullopt
    // means that the key did not match.
    const QString upperKey = key.toUpper();
    if (line.left(upperKey.size() + 1).toUpper() == upperKey + u'=')
        return trimBlanks(line.mid(upperKey.size() + 1));
    if (line.left(upperKey.size() + 2).toUpper() == upperKey + QStringLiteral(" ="))
        return trimBlanks(line.mid(upperKey.size() + 2));
    return std::nullopt;
}

QString withoutSpaces(const QString& line) {
    QString out = line;
    out.remove(u' ');
    return out;
}

// ---------------------------------------------------------------------------------------------

IniFile IniFile::load(const QString& localPath) {
    IniFile ini;
    QFileInfo info(localPath);
    if (!info.exists())
        return ini;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Le fichier %1 ne peut pas être lu : %2")
                        .arg(localPath, file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());
    // Points into sections_, whose elements may move when the vector grows, so it is set again
    // right after each push_back below.
    Section* current = nullptr;
    for (const QString& raw : splitLines(text)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A header met a second time goes back to the section already held, so its entries are
            // joined under the first spelling of the name.
            current = ini.findSection(name);
            if (current == nullptr) {
                ini.sections_.push_back(Section{name, {}});
                current = &ini.sections_.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Keys placed before the first header go to a section with an empty name, which save
        // writes back without a header.
        if (current == nullptr) {
            ini.sections_.push_back(Section{QString(), {}});
            current = &ini.sections_.back();
        }
        bool replaced = false;
        // A key given twice keeps its first place and spelling but takes the last value.
        for (auto& entry : current->entries) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
                entry.second = value;
                replaced = true;
            }
        }
        if (!replaced)
            current->entries.emplace_back(key, value);
    }
    return ini;
}

IniFile::Section* IniFile::findSection(const QString& name) {
    for (auto& section : sections_) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (const auto& section : sections_) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (s == nullptr)
        return std::nullopt;
    for (const auto& entry : s->entries) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return std::nullopt;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    // The fallback stands in for a missing section or key; a key present with an empty value gives
    // the empty text.
    return value(section, key).value_or(fallback);
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // A line break in any part, or "=" in the key, would be read back by load as other lines or
    // another key, so such input is refused before anything is changed.
    if (key.isEmpty() || key.contains(u'=') || key.contains(u'\n') || key.contains(u'\r') ||
        value.contains(u'\n') || value.contains(u'\r') || section.contains(u'\n') ||
        section.contains(u'\r') || section.contains(u']'))
        throw Error(QStringLiteral("Paramètre invalide : [%1] %2").arg(section, key));
    Section* s = findSection(section);
    if (s == nullptr) {
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    for (auto& entry : s->entries) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    s->entries.emplace_back(key, value);
}

void IniFile::remove(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (s == nullptr)
        return;
    // The section itself stays, even without entries, so sections() still lists it.
    std::erase_if(s->entries, [&](const auto& entry) {
        return entry.first.compare(key, Qt::CaseInsensitive) == 0;
    });
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const auto& section : sections_)
        names.append(section.name);
    return names;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = findSection(section)) {
        for (const auto& entry : s->entries)
            names.append(entry.first);
    }
    return names;
}

void IniFile::save(const QString& localPath) const {
    QString text;
    for (const auto& section : sections_) {
        // An unnamed section in first place goes without a header, since load gives headerless
        // keys to such a section. One further down is written as "[]", or its keys would be read
        // back into the section above it.
        if (!section.name.isEmpty() || &section != &sections_.front()) {
            if (!text.isEmpty())
                text += u'\n';
            text += u'[' + section.name + QStringLiteral("]\n");
        }
        for (const auto& entry : section.entries)
            text += entry.first + u'=' + entry.second + u'\n';
    }
    writeFileAtomically(localPath, text.toUtf8());
}

}  // namespace sys

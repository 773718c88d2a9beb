#pragma once
// Private-profile (INI) files with the platform's semantics: section and key names compare without
// regard to case; a file named without a folder lives in the Windows folder; writing creates the
// file and the section when missing and keeps every other line as it was (comments included).
// The files are written in UTF-8, so any text is kept whole; a file in the ANSI code page (one
// that is not valid UTF-8) still reads.
#include <QList>
#include <QString>

namespace vb {

// Copies the value (or `defaultValue` when the file, section or key is missing) into `buffer`
// (size characters, NUL-terminated, cut to size - 1) and returns the number of characters copied.
// A null `key` lists the section's keys, a null `section` the section names, each ended by a NUL.
// Values are trimmed of surrounding blanks; a value in matching quotes loses them.
qsizetype GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                  QChar* buffer, qsizetype size, const QString& fileName);
// Convenience: the whole value (no buffer limit), or the default.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& fileName);
// Writes key=value into the section; a null `key` removes the section, a null `value` the key.
// Returns false when the file cannot be written (nothing is raised).
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileName);
// The same write, raising the run-time's file errors (5 for a name or value that a profile line
// cannot hold: a line break, a '=' in a key, a ']' in a section name). The file is read, changed
// and written under its FileLock.
void writePrivateProfileOrRaise(const QString& section, const QString& key, const QString& value,
                                const QString& fileName);
// The file a profile name refers to: a bare name is in windowsFolder().
QString profilePath(const QString& fileName);

// The parsed form, exposed for tools and the fuzz target.
struct IniLine {
    enum Kind { Section, Entry, Other };
    Kind kind = Other;
    QString name;  // section name or key
    QString value; // entry value as written (untrimmed)
    QString raw;   // the line as it was
};
QList<IniLine> parseIni(const QString& text);

} // namespace vb

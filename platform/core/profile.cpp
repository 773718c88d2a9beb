#include "platform/core/profile.h"

#include "platform/core/codec.h"
#include "platform/core/paths.h"
#include "platform/core/textfile.h"
#include "platform/core/userfile.h"
#include "platform/core/vberror.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>

namespace vb {

namespace {

bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Every line end the files may carry: CR LF, a lone CR, a lone LF.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

IniLine classify(const QString& raw) {
    IniLine line;
    line.raw = raw;
    const QString t = raw.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        line.kind = IniLine::Section;
        line.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return line;
    }
    if (t.startsWith(u';'))
        return line;
    const qsizetype eq = raw.indexOf(u'=');
    if (eq < 0)
        return line;
    line.kind = IniLine::Entry;
    line.name = raw.left(eq).trimmed();
    line.value = raw.mid(eq + 1);
    return line;
}

// The value as callers see it: blanks trimmed, one pair of matching quotes removed.
QString readValue(const QString& written) {
    QString v = written.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// Reads the profile's lines; a missing file reads as empty. Raises on any other read failure so a
// write never replaces a file it could not read. The files are ours (the host's VB.INI, the
// settings files) and are written in UTF-8, so any text stays whole; one written before in the
// ANSI code page is not valid UTF-8 as soon as it holds a letter beyond ASCII, and reads as such.
QList<IniLine> readProfile(const QString& path, bool* exists) {
    *exists = QFileInfo::exists(path);
    if (!*exists)
        return {};
    return parseIni(fromUtf8OrAnsi(readWholeFile(path)));
}

bool hasLineBreak(const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); }

// Index of the first line of the section named `section` (its header), or -1.
qsizetype findSection(const QList<IniLine>& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].kind == IniLine::Section && sameName(lines[i].name, section))
            return i;
    return -1;
}

// One past the last line of the section whose header is at `header`.
qsizetype sectionEnd(const QList<IniLine>& lines, qsizetype header) {
    qsizetype i = header + 1;
    while (i < lines.size() && lines[i].kind != IniLine::Section)
        ++i;
    return i;
}

qsizetype findKey(const QList<IniLine>& lines, qsizetype header, const QString& key) {
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines[i].kind == IniLine::Entry && sameName(lines[i].name, key))
            return i;
    return -1;
}

QString lookUp(const QString& section, const QString& key, const QString& defaultValue, const QString& fileName) {
    QList<IniLine> lines;
    if (section.isNull() && key.isNull() && fileName.isEmpty())
        return defaultValue;
    try {
        bool exists = false;
        lines = readProfile(profilePath(fileName), &exists);
    } catch (const VbError&) {
        return defaultValue;
    }
    if (section.isNull()) {
        // The section names, each ended by a NUL.
        QString names;
        for (const IniLine& l : lines)
            if (l.kind == IniLine::Section)
                names += l.name + QChar(0);
        return names;
    }
    const qsizetype header = findSection(lines, section);
    if (header < 0)
        return defaultValue;
    if (key.isNull()) {
        // The keys of the section, each ended by a NUL, as the buffer form hands them out.
        QString keys;
        const qsizetype end = sectionEnd(lines, header);
        for (qsizetype i = header + 1; i < end; ++i)
            if (lines[i].kind == IniLine::Entry)
                keys += lines[i].name + QChar(0);
        return keys;
    }
    const qsizetype at = findKey(lines, header, key);
    return at < 0 ? defaultValue : readValue(lines[at].value);
}

} // namespace

QList<IniLine> parseIni(const QString& text) {
    QList<IniLine> out;
    const QStringList lines = splitLines(text);
    out.reserve(lines.size());
    for (const QString& l : lines)
        out.append(classify(l));
    return out;
}

QString profilePath(const QString& fileName) {
    if (fileName.contains(u'/'))
        return fileName;
    return joinPath(windowsFolder(), fileName);
}

qsizetype GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                  QChar* buffer, qsizetype size, const QString& fileName) {
    if (!buffer || size <= 0)
        return 0;
    const QString value = lookUp(section, key, defaultValue, fileName);
    const qsizetype count = std::min(value.size(), size - 1);
    std::copy_n(value.constData(), count, buffer);
    buffer[count] = QChar(0);
    return count;
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& fileName) {
    return lookUp(section, key, defaultValue, fileName);
}

void writePrivateProfileOrRaise(const QString& section, const QString& key, const QString& value,
                                const QString& fileName) {
    // A line break or a '=' in a name would turn into other lines or another key on the next read.
    if (section.isNull())
        return; // nothing to write: the files are never held open
    if (fileName.isEmpty() || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        key.contains(u'=') || section.contains(u']'))
        raise(errInvalidCall);
    const QString path = profilePath(fileName);
    // Only the Windows folder is made on demand; a folder the caller named must exist.
    if (!fileName.contains(u'/') && !QFileInfo::exists(path))
        makePath(windowsFolder());
    // Read, change and write under the file's lock: programs writing one file together keep
    // each other's lines.
    const FileLock lock(path);
    bool exists = false;
    QList<IniLine> lines = readProfile(path, &exists);
    const qsizetype header = findSection(lines, section);

    if (key.isNull()) {
        if (header < 0)
            return;
        lines.remove(header, sectionEnd(lines, header) - header);
    } else if (value.isNull()) {
        if (header < 0)
            return;
        const qsizetype at = findKey(lines, header, key);
        if (at < 0)
            return;
        lines.remove(at);
    } else if (header < 0) {
        if (!lines.isEmpty() && !lines.back().raw.trimmed().isEmpty())
            lines.append(classify(QString()));
        lines.append(classify(u'[' + section + u']'));
        lines.append(classify(key + u'=' + value));
    } else {
        const qsizetype at = findKey(lines, header, key);
        if (at >= 0) {
            lines[at] = classify(lines[at].name + u'=' + value);
        } else {
            // After the section's last entry, so blank lines and comments between sections stay put.
            qsizetype insertAt = header + 1;
            const qsizetype end = sectionEnd(lines, header);
            for (qsizetype i = header + 1; i < end; ++i)
                if (lines[i].kind == IniLine::Entry)
                    insertAt = i + 1;
            lines.insert(insertAt, classify(key + u'=' + value));
        }
    }

    QByteArray bytes;
    for (const IniLine& l : lines) {
        bytes += l.raw.toUtf8();
        bytes += "\r\n";
    }
    removeRewriteLeftovers(path);
    writeFileAtomically(path, bytes);
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileName) {
    try {
        writePrivateProfileOrRaise(section, key, value, fileName);
        return true;
    } catch (const VbError&) {
        return false;
    }
}

} // namespace vb

#include "sorrelbin/core/snippets.h"

#include "platform/core/codec.h"
#include "platform/core/ports.h"
#include "platform/core/textfile.h"
#include "platform/core/userfile.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <new>

namespace sorrelbin {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// A name with a wild card names no file; opening it is a bad file name, as on the desktop the
// snippets come from.
void refuseWildCards(const QString& path) {
    const QString name = FileNameOf(path);
    if (name.contains(u'*') || name.contains(u'?'))
        vb::raise(vb::errBadFileName);
}

// True when a save to `path` would replace something there: also a file that cannot be read,
// as nothing the user did not agree to may be lost.
bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// Line 1 and 2 are one line each: a line break in them would shift the code.
QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}
} // namespace

QString FileNameOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString FileErrorMessage(int number) {
    switch (number) {
    case 52:
    case 64:
        return QStringLiteral("That file name is illegal.");
    case 53:
        return QStringLiteral("File name not valid.");
    case 54:
        return QStringLiteral("Can't open your file for that type of access.");
    case 55:
        return QStringLiteral("That file is already open.");
    case 57:
        return QStringLiteral("The disk is full.");
    case 62:
        return QStringLiteral("This file has a nonstandard end-of-file marker,"
                              "or an attempt was made to read beyond "
                              "the end-of-file marker.");
    case 68:
        return QStringLiteral("That device appears to be unavailable.");
    case 71:
        return QStringLiteral("The disk is not ready.");
    case 76:
        return QStringLiteral("That path doesn't exist.");
    case 520:
        return QStringLiteral("Can't empty clipboard.");
    case 521:
        return QStringLiteral("Can't open clipboard.");
    default:
        return {};
    }
}

int FileErrorButtons(int number) {
    return number == 68 ? vb::vbRetryCancel : vb::vbOKOnly;
}

void Snippets::ReportFileError(int number) {
    LastFileError = std::int16_t(number);
    const QString message = FileErrorMessage(number);
    if (!message.isEmpty())
        vb::MsgBox(message, FileErrorButtons(number), QStringLiteral("Error"));
}

void Snippets::ReadSnippet() {
    LastFileError = 0;
    LastErrorDescription.clear();
    try {
        refuseWildCards(SnippetPath);
        vb::LineReader reader(SnippetPath);
        // No line limit: a long snippet is read whole.
        qint64 line = 0;
        QString name;
        QString description;
        QString code;
        QByteArray raw;
        while (reader.readRawLine(raw)) {
            ++line;
            if (line == 1) {
                name = vb::fromAnsi(raw);
            } else if (line == 2) {
                description = vb::fromAnsi(raw);
            } else if (line >= 4) {
                code += vb::fromAnsi(raw);
                code += kCrLf;
            }
        }
        // Lines the file does not have leave their values as they were.
        if (line >= 1)
            SnippetName = name;
        if (line >= 2)
            SnippetDescription = description;
        SnippetCode = code;
        SnippetLoaded = 1;
    } catch (const vb::VbError& e) {
        LastErrorDescription = e.description();
        ReportFileError(e.number());
    } catch (const std::bad_alloc&) {
        // A snippet larger than memory: the run-time's error, and what was shown stays.
        LastErrorDescription = vb::errorDescription(vb::errOutOfMemory);
        ReportFileError(vb::errOutOfMemory);
    }
}

QString CodeAsWritten(const QString& code) {
    if (code.isEmpty() || code.endsWith(kCrLf))
        return code;
    return code + kCrLf;
}

void Snippets::WriteSnippet() {
    LastFileError = 0;
    LastErrorDescription.clear();
    try {
        refuseWildCards(SnippetPath);
        vb::requireRegularFile(SnippetPath); // a folder or FIFO is refused before any question
        // Text the code page cannot hold is refused before anything is asked or written.
        QByteArray bytes = vb::toAnsiStrict(oneLine(SnippetName));
        bytes += "\r\n";
        bytes += vb::toAnsiStrict(oneLine(SnippetDescription));
        bytes += "\r\n\r\n";
        bytes += vb::toAnsiStrict(CodeAsWritten(SnippetCode));
        bool agreed = false;
        for (;;) {
            if (!agreed && somethingAt(SnippetPath)) {
                const QString question = SnippetPath + u'\r' + QStringLiteral("This file already exists.") +
                                         u'\r' + u'\r' + QStringLiteral("Replace existing file?");
                const int answer = vb::MsgBox(question, vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2,
                                              QStringLiteral("Overwrite Existing File?"));
                if (answer != vb::vbYes) {
                    LastFileError = 1;
                    return;
                }
                agreed = true;
            }
            // The question is asked outside the lock, so no dialog keeps other programs waiting;
            // under it, a file that another save made meanwhile is asked about first.
            const vb::FileLock lock(SnippetPath);
            if (!agreed && somethingAt(SnippetPath))
                continue;
            vb::removeRewriteLeftovers(SnippetPath);
            // A new file beside the old one, renamed over it: a failed save never leaves half a
            // snippet, and a read-only snippet is refused rather than replaced.
            vb::FileRewrite out(SnippetPath);
            out.write(bytes);
            out.commit();
            break;
        }
        vb::MsgBox(QStringLiteral("File '") + FileNameOf(SnippetPath) +
                       QStringLiteral("' saved successfully"),
                   vb::vbOKOnly | vb::vbInformation, QStringLiteral("File Saved"));
    } catch (const vb::VbError& e) {
        LastErrorDescription = e.description();
        ReportFileError(e.number());
        // A save that failed must say so even where the table has no message (disk full, no access).
        if (FileErrorMessage(e.number()).isEmpty())
            vb::MsgBox(e.description(), vb::vbOKOnly, QStringLiteral("Error"));
    } catch (const std::bad_alloc&) {
        LastErrorDescription = vb::errorDescription(vb::errOutOfMemory);
        ReportFileError(vb::errOutOfMemory);
        vb::MsgBox(LastErrorDescription, vb::vbOKOnly, QStringLiteral("Error"));
    }
}

bool Snippets::PutCodeOnClipboard() {
    try {
        vb::ClipboardClear();
        vb::ClipboardSetText(SnippetCode);
        return true;
    } catch (const vb::VbError& e) {
        ReportFileError(e.number());
        return false;
    }
}

void Snippets::ShowSnippet() {
    if (!PutCodeOnClipboard())
        return;
    if (view) {
        view->setStatusPanel(1, SnippetName);
        view->setStatusPanel(2, SnippetDescription);
        view->setPaneText(SnippetCode);
    }
}

void Snippets::QuickOpen(const QString& entry) {
    SnippetPath = FolderWithSeparator(ProgramFolder) + entry;
    ReadSnippet();
    if (succeeded())
        ShowSnippet();
}

void Snippets::ShowHelp() {
    // The help text lives in the program folder whatever folder the picker lists.
    SnippetPath = FolderWithSeparator(ProgramFolder) + QString::fromUtf16(kHelpFile);
    ReadSnippet();
    if (succeeded())
        ShowSnippet();
}

bool Snippets::PickerPreview(const QString& fileName) {
    // A preview never changes the code that a save will write.
    const QString code = SnippetCode;
    SnippetPath = PickerFolder + fileName;
    ReadSnippet();
    if (PickerMode == 1)
        SnippetCode = code;
    return succeeded();
}

bool Snippets::PickerAction(const QString& typed, const QString& description) {
    SnippetPath = PickerFolder + SnippetFileName(typed);
    QString withoutWildCards = typed;
    withoutWildCards.remove(u'*').remove(u'?');
    if (!withoutWildCards.isEmpty() && !IsPlainFileName(withoutWildCards)) {
        // A name reaches into another folder; the folder list is the way there.
        ReportFileError(vb::errBadFileName);
    } else if (PickerMode == 0) {
        ReadSnippet();
    } else if (!typed.isEmpty()) {
        SnippetName = typed;
        SnippetDescription = description;
        WriteSnippet();
    } else {
        vb::MsgBox(QStringLiteral("You must provide a filename!"), vb::vbOKOnly | vb::vbInformation,
                   QStringLiteral("File I/O Error"));
    }
    return succeeded() && !typed.isEmpty();
}

void Snippets::PickerCancel() {
    SnippetLoaded = 0;
    SnippetName.clear();
    SnippetDescription.clear();
    SnippetCode.clear();
}

QStringList FillQuickOpen(const QStringList& names) {
    QStringList out;
    for (const QString& name : names) {
        if (name == QStringView(kHelpFile) || name == QStringView(kReadmeFile))
            continue;
        out.append(name);
    }
    return out;
}

QString SnippetFileName(const QString& typed) {
    if (typed.right(4).toUpper() == QStringLiteral(".TXT"))
        return typed;
    return typed + QStringLiteral(".txt");
}

bool IsPlainFileName(const QString& typed) {
    if (typed.isEmpty())
        return false;
    for (const QChar c : typed) {
        if (c == u'/' || c == u'*' || c == u'?' || c.unicode() < 32)
            return false;
    }
    return true;
}

QString FolderWithoutSeparator(QString folder) {
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString FolderWithSeparator(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

void CheckFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        vb::raise(vb::errPathNotFound);
    if (!info.isReadable() || !info.isExecutable())
        vb::raise(vb::errPermissionDenied);
}

QString ErrorText(int number) {
    const QString message = FileErrorMessage(number);
    return message.isEmpty() ? vb::errorDescription(number) : message;
}

QStringList ListFiles(const QString& folder, const QString& pattern) {
    CheckFolder(folder);
    QDir dir(folder);
    const bool all = pattern == QStringLiteral("*.*") || pattern == QStringLiteral("*");
    // "*.txt" and its kind are the usual patterns: an ending compared without regard to case.
    const bool ending = pattern.startsWith(u'*') && !pattern.mid(1).contains(u'*') && !pattern.contains(u'?');
    const QString suffix = pattern.mid(1);
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    const QStringList entries = dir.entryList(QDir::Files, QDir::NoSort);
    names.reserve(entries.size());
    for (const QString& name : entries) {
        if (all || (ending ? name.endsWith(suffix, Qt::CaseInsensitive) : match.match(name).hasMatch()))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace sorrelbin

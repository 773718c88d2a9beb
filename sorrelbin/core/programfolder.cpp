/*
 * Creates the default snippet folder and seeds it with the help and readme files, whose texts are
 * built here with CR LF line ends. Seeding never replaces a file that exists, so the user's edits
 * of either file stay.
 */
#include "sorrelbin/core/programfolder.h"

#include "platform/core/paths.h"
#include "platform/core/textfile.h"
#include "platform/core/userfile.h"
#include "sorrelbin/core/snippets.h"

#include <QFileInfo>

namespace sorrelbin {

namespace {
// Puts a CR before every LF and copies the rest, so "a\nb" becomes "a\r\nb"; a text that already
// held CR LF would get a doubled CR.
QByteArray crlf(const char* text) {
    QByteArray out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            out += '\r';
        out += *p;
    }
    return out;
}

// Programs starting together on a fresh home seed the same texts: under the file's lock only the
// first writes, and none fails because another was quicker.
void seedOne(const QString& folder, const QString& name, const QByteArray& text) {
    const QString path = vb::joinPath(folder, name);
    // The first check skips the lock when the file is already there; the second, under the lock,
    // catches another program that wrote it meanwhile.
    if (QFileInfo::exists(path))
        return;
    const vb::FileLock lock(path);
    if (QFileInfo::exists(path))
        return;
    // Leftovers of an interrupted rewrite are cleared first, then the text is written atomically,
    // so a reader finds either no file or the whole text.
    vb::removeRewriteLeftovers(path);
    vb::writeFileAtomically(path, text);
}
} // namespace

QByteArray HelpText() {
    return crlf("Sorrelbin Help\n"
                "How to keep and fetch code snippets\n"
                "\n"
                "Sorrelbin keeps code snippets as text files in its own folder and works\n"
                "beside your development environment through the clipboard.\n"
                "\n"
                "The Code pane always shows the text on the clipboard. The caption says\n"
                "\"Sorrelbin (full)\" when the clipboard holds text, \"Sorrelbin (empty)\" when not.\n"
                "\n"
                "Save Code  - stores the clipboard's text as a snippet. Type a file name and a\n"
                "             one-line description; \".txt\" is added to the name when missing.\n"
                "Get Code   - opens a snippet file and puts its code on the clipboard.\n"
                "Quick Open - double-click a name (or press Enter) to put that snippet's code on\n"
                "             the clipboard; its name and description show in the status bar.\n"
                "Clear Clipboard - empties the clipboard.\n"
                "\n"
                "Snippet files are plain text: line 1 the name, line 2 the description,\n"
                "line 3 empty, then the code. You may edit them with any text editor.\n");
}

QByteArray ReadmeText() {
    return crlf("Sorrelbin\n"
                "About this folder\n"
                "\n"
                "This folder holds your Sorrelbin snippets, one snippet per .txt file.\n"
                "help.txt and readme.txt belong to the program and are not listed in Quick Open.\n"
                "Copy the folder to keep a backup of your snippets.\n");
}

void SeedProgramFolder(const QString& folder) {
    seedOne(folder, QString::fromUtf16(kHelpFile), HelpText());
    seedOne(folder, QString::fromUtf16(kReadmeFile), ReadmeText());
}

QString PrepareProgramFolder() {
    // The folder is made before seeding; the path returned has no trailing separator.
    const QString folder = FolderWithoutSeparator(vb::dataFolder(QStringLiteral("sorrelbin")));
    vb::makePath(folder);
    SeedProgramFolder(folder);
    return folder;
}

} // namespace sorrelbin

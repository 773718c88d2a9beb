#pragma once
// Snippet files: one snippet per text file (name, description, an empty line, the code), the
// program-wide values every window works on, and the table that turns file and clipboard error
// numbers into messages.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace sorrelbin {

// What ShowSnippet hands the snippet to besides the clipboard: the main window's status bar and
// code pane. Tests and the command line may leave it unset.
class SnippetView {
public:
    virtual ~SnippetView() = default;
    virtual void setStatusPanel(int panel, const QString& text) = 0; // panels 1 and 2
    virtual void setPaneText(const QString& text) = 0;
};

// The two names kept for the program's own texts; never listed in Quick Open.
inline constexpr char16_t kHelpFile[] = u"help.txt";
inline constexpr char16_t kReadmeFile[] = u"readme.txt";

// One set of values for the whole program; the main window owns it and hands it to the picker.
class Snippets {
public:
    QString SnippetName;
    QString SnippetDescription;
    QString SnippetCode;
    QString SnippetPath;
    std::int16_t SnippetLoaded = 0;
    std::int16_t LastFileError = 0;
    // The description of the error behind LastFileError (it may say more than the number's
    // message: which character the code page cannot hold, what a path is instead of a file).
    QString LastErrorDescription;
    QString ProgramFolder;       // without a closing separator
    QString PickerFolder;        // with a closing separator
    std::int16_t PickerMode = 0; // 0 the picker opens a snippet, 1 it saves one

    SnippetView* view = nullptr;

    // Reads SnippetPath into name, description and code; SnippetLoaded 1 on success.
    void ReadSnippet();
    // Writes name, description, an empty line and the code to SnippetPath, asking before an
    // existing file is replaced. The check that the file is new and the write happen under the
    // file's lock, so of two saves of one new name without agreement to replace, one is refused.
    // Text the code page cannot hold is refused (5), naming its first such character.
    void WriteSnippet();
    // Clipboard, status bar panels 1 and 2, code pane.
    void ShowSnippet();
    // Stores the number and shows its message when the table has one.
    void ReportFileError(int number);
    // Quick Open activation with the selected entry (empty when none is selected).
    void QuickOpen(const QString& entry);
    // Help, Contents: the help text of the program folder, shown as a snippet.
    void ShowHelp();
    // Empties the clipboard and puts SnippetCode on it; false after the reported error.
    bool PutCodeOnClipboard();

    // The picker. A click on the file `fileName` of its list: reads it (in save mode the code to
    // be saved stays) and returns true when the read succeeded, SnippetDescription then holding
    // its description.
    bool PickerPreview(const QString& fileName);
    // The action button with the Filename and Description boxes: opens (PickerMode 0) or saves
    // (PickerMode 1) by the file name rule. True when the picker is to be hidden.
    bool PickerAction(const QString& typed, const QString& description);
    // Cancel: nothing loaded, the snippet values emptied.
    void PickerCancel();

    bool succeeded() const { return LastFileError == 0; }
};

// The names of `names` that belong in the Quick Open list (the reserved names left out; exact,
// case-sensitive comparison).
QStringList FillQuickOpen(const QStringList& names);

// The file name a typed name stands for: as typed when it ends in ".txt" in any letter case,
// otherwise with ".txt" added.
QString SnippetFileName(const QString& typed);

// True when a typed name can name a file in a folder: not empty, no folder separator, no wild
// card, no control character. (The file name rule always adds to "." and "..".)
bool IsPlainFileName(const QString& typed);

// The message the table gives for an error number; empty when the number shows nothing.
QString FileErrorMessage(int number);
// The buttons of that message (a vb::MsgBoxStyle).
int FileErrorButtons(int number);

// The files of `folder` whose names match `pattern` ("*.txt", "*.*"; letter case ignored, as the
// desktop the snippets come from matches), sorted by name. Hidden files and folders are left out.
// Raises the run-time's file errors when the folder cannot be read.
QStringList ListFiles(const QString& folder, const QString& pattern);

// The code as it is written after line 3: as it stands, with CR LF added only when it does not
// already end with one (an empty code adds nothing), so that reading it back gives it exactly.
QString CodeAsWritten(const QString& code);

// The file name of a full path: what follows the last separator.
QString FileNameOf(const QString& path);

// A folder without its closing separator (the root stays "/"), and with one.
QString FolderWithoutSeparator(QString folder);
QString FolderWithSeparator(const QString& folder);
// Raises the run-time's file errors when `folder` is not a folder that can be listed.
void CheckFolder(const QString& folder);
// The message for an error number: the table's, else the run-time's description.
QString ErrorText(int number);

} // namespace sorrelbin

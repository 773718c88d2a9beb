/*
 * Carries out the fragment library's commands for the windows and the command line, working on the
 * library at libraryPath() and keeping what the windows show in the Session's fields. Most
 * commands run inside guarded under their report name, read or change the library file, update
 * titles_, selected_, forcedTitle_, statusText or the store, preview and clipboard fields, and
 * then notify the windows through ui_. The selection is either an index into titles_ or a forced
 * title set by the command line, and listText() resolves both. Every command that acts on "the
 * selected item" reads it there. Commands that change the library end in FillList, which also
 * clears the selection.
 */
#include "scriv1/library/session.h"

#include "platform/core/codec.h"
#include "platform/core/paths.h"
#include "platform/core/vbconv.h"
#include "platform/core/vberror.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/report.h"

#include <QFileInfo>

namespace scriv1 {

namespace {

// The filter text pairs a label with its pattern, with bars between them and at the end.
const QString kFilter = QStringLiteral("Scrivane Libraries (*.svl)|*.svl|");

// Holds the settings shared by the three library dialogs, each an Open-kind request starting in
// libraryDialogFolder(current). Only the title and flags differ between them, and newLibraryDialog
// adds a file name afterwards.
vb::FileDialogRequest libraryDialog(const QString& title, long flags, const QString& current) {
    vb::FileDialogRequest r;
    r.kind = vb::FileDialogRequest::Open;
    r.title = title;
    r.filter = kFilter;
    r.flags = flags;
    r.initDir = libraryDialogFolder(current);
    // With cancelError set, a Cancel in the dialog arrives as a thrown VbError. Each caller
    // catches it, tests it with isCancel and rethrows any other error.
    r.cancelError = true;
    return r;
}

bool isCancel(const vb::VbError& e) {
    return e.number() == vb::errCancel;
}

} // namespace

// Example: for a current library C:/libs/a.svl, the dialog starts in C:/libs when that folder
// exists. An empty current path, or a folder that has been removed, falls back to the data folder.
QString libraryDialogFolder(const QString& current) {
    // The program's folder (read-only once installed) is no place for libraries.
    if (!current.isEmpty()) {
        // absolutePath of the file gives its folder, and isDir is false when that folder no longer
        // exists.
        const QFileInfo folder(QFileInfo(current).absolutePath());
        if (folder.isDir())
            return folder.absoluteFilePath();
    }
    const QString data = vb::dataFolder(QStringLiteral("scriv1"));
    try {
        vb::makePath(data);
    } catch (const vb::VbError&) {
        // The dialog then opens where it can; the user still chooses the folder.
    }
    // Because makePath failures are swallowed, the returned folder may not exist.
    return data;
}

vb::FileDialogRequest openLibraryDialog(const QString& current) {
    return libraryDialog(QStringLiteral("Open Library"), 38924, current);
}

vb::FileDialogRequest newLibraryDialog(const QString& current) {
    // Offers Default.svl as the file name, and NewLib then checks whether the chosen name already
    // exists.
    vb::FileDialogRequest r = libraryDialog(QStringLiteral("New Code Library"), 43012, current);
    r.fileName = QStringLiteral("Default.svl");
    return r;
}

vb::FileDialogRequest copyLibraryDialog(const QString& current) {
    return libraryDialog(QStringLiteral("Scrivane Library"), 38924, current);
}

QString Session::libraryPath() const {
    // Only a null override falls back to the registry through Code(). An override set to an empty
    // but non-null text is used as it is, so libraryPath() is then empty.
    return libraryOverride_.isNull() ? Code() : libraryOverride_;
}

// A null ui is replaced by the member none_, whose do-nothing methods let every command call ui_
// without checking it.
Session::Session(Ui* ui) : statusText(kTitle), ui_(ui ? ui : &none_) {}

// A forced title takes precedence over the index even when it is not among titles_. Otherwise -1
// or an out-of-range index yields the empty text.
QString Session::listText() const {
    if (!forcedTitle_.isNull())
        return forcedTitle_;
    return selected_ >= 0 && selected_ < titles_.size() ? titles_[selected_] : QString();
}

void Session::select(int index) {
    forcedTitle_ = QString();
    // Example: index 5 with three titles becomes -1, meaning no selection. Clearing forcedTitle_
    // beforehand lets the index decide listText().
    selected_ = index >= 0 && index < titles_.size() ? index : -1;
}

void Session::selectTitle(const QString& title) {
    selected_ = int(titles_.indexOf(title));
    // forcedTitle_ is set even when indexOf returns -1, so listText() still returns the title. A
    // null title is stored as an empty non-null text, so listText() returns empty instead of
    // falling back to the index.
    forcedTitle_ = title.isNull() ? QStringLiteral("") : title;
}

void Session::lstTitlesClick(int index) {
    guarded(QStringLiteral("Sub lstTitles_Click"), [&] {
        select(index);
        // An invalid index puts the empty text in the status panel.
        statusText = listText();
        ui_->statusChanged();
    });
}

void Session::clearTitles() {
    titles_.clear();
    selected_ = -1;
    forcedTitle_ = QString();
    ui_->titlesChanged();
}

// Used after opening or creating a library: the old list belongs to the previous file, so it is
// emptied before the status names the new one.
void Session::clearAndStatus(const QString& text) {
    clearTitles();
    statusText = text;
    ui_->statusChanged();
}

void Session::FillList() {
    guarded(QStringLiteral("Sub FillList"), [&] {
        // The selection is reset before the read. If readTitles or sortTitles throws, titles_
        // therefore stays empty with nothing selected, and titlesChanged is not called.
        titles_.clear();
        selected_ = -1;
        forcedTitle_ = QString();
        QStringList titles = readTitles(libraryPath());
        sortTitles(titles);
        titles_ = std::move(titles);
        ui_->titlesChanged();
    });
}

// The order matters. The settings keys come first, because Code() ends the program when its key is
// missing. Placement comes next, and the list is filled only when the path names an existing file,
// so a missing library raises no error at load.
void Session::mainLoadBody(const std::function<void()>& placement) {
    guarded(QStringLiteral("(frmMain) Sub Form_Load"), [&] {
        createSettingsKeys();
        if (placement)
            placement();
        const QString path = libraryPath();
        if (!path.isEmpty() && QFileInfo::exists(path))
            FillList();
    });
}

void Session::Store() {
    guarded(QStringLiteral("Sub Store"), [&] {
        // With no library open, the user is offered NewLib instead of the store window, and the
        // command ends either way.
        if (libraryPath().isEmpty()) {
            if (vb::MsgBox(QStringLiteral("There is no file open, would you like to create a new file?"),
                           vb::vbYesNo | vb::vbQuestion, kTitle) == vb::vbYes)
                NewLib();
            return;
        }
        store.helpTopic = 50;
        // Clipboard text with its surrounding blanks trimmed becomes the code. The title and
        // description are cleared in both branches.
        const QString clip = trimBlanks(vb::ClipboardGetText());
        if (!clip.isEmpty()) {
            store.title.clear();
            store.description.clear();
            store.code = clip;
        } else {
            if (vb::MsgBox(QStringLiteral(
                               "There is no text on the clipboard. Do you want to enter the code yourself?"),
                           vb::vbYesNo | vb::vbQuestion, kTitle) != vb::vbYes)
                return;
            store.title.clear();
            store.description.clear();
            store.code.clear();
        }
        ui_->showStore();
    });
}

// Fills the store fields from the selected fragment and switches the caption to edit mode. cmdOK
// reads that caption to choose replacing over appending.
void Session::Edit() {
    guarded(QStringLiteral("Sub Edit"), [&] {
        const QString title = listText();
        if (title.isEmpty()) {
            ShowMessage(QStringLiteral("You must select an item to edit."));
            return;
        }
        const FindResult found = findFragment(libraryPath(), title);
        if (!found.found) {
            ShowMessage(QStringLiteral("Can't find selected code."));
            return;
        }
        // The title here only fills the field: cmdOK reads the old title again from listText().
        store.title = title;
        store.code = found.fragment.code;
        store.description = found.fragment.description;
        store.caption = kEditCaption;
        store.helpTopic = 70;
        ui_->showStore();
    });
}

// The first failing check wins: an empty title, then line breaks in the title or description, then
// a strict conversion of each of the three texts. For the conversion, the error's description
// becomes the message. The code alone may contain line breaks.
QString storeRefusal(const QString& title, const QString& description, const QString& code) {
    if (title.isEmpty())
        return QStringLiteral("You must enter a title");
    if (title.contains(u'\r') || title.contains(u'\n') || description.contains(u'\r') ||
        description.contains(u'\n'))
        return QStringLiteral("A title or description must be a single line.");
    try {
        for (const QString* text : {&title, &description, &code})
            (void)vb::toAnsiStrict(*text);
    } catch (const vb::VbError& e) {
        return e.description();
    }
    return {};
}

QString titleUsedMessage(const QString& title) {
    return QStringLiteral("'") + title + QStringLiteral("' has already been used. Try another title.");
}

// Each refusal shows a message and returns false, leaving the store window open. Success hides the
// window, returns the caption to store mode, shows the main window and refills the list.
bool Session::cmdOK() {
    return guarded(QStringLiteral("Sub cmdOK_Click"), [&] {
        const bool editing = store.caption == kEditCaption;
        const QString title = trimBlanks(store.title);
        const QString refusal = storeRefusal(title, store.description, store.code);
        if (!refusal.isEmpty()) {
            ShowMessage(refusal);
            return false;
        }
        const QString path = libraryPath();
        // The edited fragment keeps its block until the new one is written: an unchanged title
        // is accepted, one held by another fragment refused, and the file replaced in one step.
        const QString oldTitle = editing ? listText() : QString();
        // An edit with no selected title is handled as a new store, so the fragment is appended
        // instead of replaced.
        const bool replacing = editing && !oldTitle.isEmpty();
        // Tested first as the window always did (a missing library is reported here), and again
        // under the lock, where a store of another process in between is seen.
        if (!(replacing && title == oldTitle) && SeeIfUsed(title, path)) {
            ShowMessage(titleUsedMessage(title));
            return false;
        }
        const QString timeLine = QStringLiteral("Time=") + vb::Now();
        const bool stored =
            replacing
                ? replaceFragment(path, oldTitle, title, store.description, timeLine, store.code)
                : appendFragment(path, title, store.description, timeLine, store.code, IfTitleUsed::Refuse);
        // A false result from either writer is reported with the same title-used message.
        if (!stored) {
            ShowMessage(titleUsedMessage(title));
            return false;
        }
        // After an edit, the status panel may still show the old title from the list click, so it
        // is reset to kTitle.
        if (replacing) {
            statusText = kTitle;
            ui_->statusChanged();
        }
        ui_->hideStore();
        store.caption = kStoreCaption;
        ui_->showMain();
        FillList();
        return true;
    });
}

void Session::cmdCancel() {
    // Every field returns to its default, the caption included, so the next Store starts in store
    // mode.
    store = StoreFields{};
    ui_->unloadStore();
    ui_->showMain();
}

void Session::Delete() {
    guarded(QStringLiteral("Sub Delete"), [&] {
        const QString path = libraryPath();
        const QString title = listText();
        // Something counts as selected when the index is valid or a non-empty forced title is set.
        const bool anything = selected_ >= 0 || !forcedTitle_.isEmpty();
        if (anything)
            removeFragment(path, title);
        else
            (void)titleUsed(QString(), path); // the file is still read, so a missing one is reported
        // The list is refilled in both branches, which also clears the selection.
        FillList();
        statusText = kTitle;
        ui_->statusChanged();
    });
}

void Session::Retrieve() {
    guarded(QStringLiteral("Sub Retrieve"), [&] {
        const QString title = listText();
        if (title.isEmpty()) {
            ShowMessage(QStringLiteral("You must select an item to retrieve."));
            return;
        }
        const FindResult found = findFragment(libraryPath(), title);
        if (!found.found)
            ReportError(QStringLiteral("Sub Retrieve"), QStringLiteral("Can't find selected code."));
        // Only the fragment's code goes to the clipboard, without its title or description.
        vb::ClipboardSetText(found.fragment.code);
        ShowMessage(title + QStringLiteral(" is on the clipboard ready to paste."));
    });
}

void Session::Preview() {
    guarded(QStringLiteral("Sub Preview"), [&] {
        const QString title = listText();
        if (title.isEmpty()) {
            ShowMessage(QStringLiteral("You must select an item to preview."));
            return;
        }
        PreviewBlock block = readPreview(libraryPath(), title);
        if (!block.found)
            ReportError(QStringLiteral("While finding the code Scrivane"),
                        QStringLiteral("End of file reached."));
        // The preview window reads its fields from preview, so this field is set before
        // showPreview.
        preview = std::move(block);
        ui_->showPreview();
    });
}

void Session::Copy(bool move) {
    guarded(QStringLiteral("Sub Copy"), [&] {
        const QString title = listText();
        if (title.isEmpty()) {
            ShowMessage(QStringLiteral("You must select an item to copy."));
            return;
        }
        QString target;
        try {
            // The dialog is shown again until the chosen file passes SeeIfSVL. Cancel ends the
            // command silently, and any other dialog error passes on to guarded.
            for (;;) {
                target = vb::ports().fileDialog->show(copyLibraryDialog(libraryPath())).fileName;
                if (SeeIfSVL(target))
                    break;
                ShowMessage(QStringLiteral("This file isn't a Scrivane library. Select another flie."));
            }
        } catch (const vb::VbError& e) {
            if (isCancel(e))
                return;
            throw;
        }
        // Only the Copied outcome goes on to refresh the main window.
        switch (copyFragment(libraryPath(), target, title)) {
        case CopyOutcome::NotFound:
            ShowMessage(QStringLiteral("Can't find selected code."));
            return;
        case CopyOutcome::AlreadyThere:
            ShowMessage(QStringLiteral("The code already exists in this file."));
            return;
        case CopyOutcome::Copied:
            break;
        }
        ui_->showMain();
        // Delete acts on the title that is still selected in the source library and refills the
        // list itself; the FillList that follows runs either way.
        if (move)
            Delete();
        FillList();
    });
}

void Session::NewLib() {
    guarded(QStringLiteral("Sub NewLib"), [&] {
        vb::FileDialogResult chosen;
        try {
            // The loop asks again only after a No to opening an existing file. Yes opens that
            // file, and any other answer ends the command without change.
            for (;;) {
                chosen = vb::ports().fileDialog->show(newLibraryDialog(libraryPath()));
                if (!QFileInfo::exists(chosen.fileName))
                    break;
                const int answer =
                    vb::MsgBox(QStringLiteral("This file already exists. Do you want to open it?"),
                               vb::vbYesNoCancel | vb::vbQuestion, kTitle);
                if (answer == vb::vbYes) {
                    setCurrentLibrary(chosen.fileName);
                    clearAndStatus(QStringLiteral("Opened ") + chosen.fileTitle + QStringLiteral("."));
                    FillList();
                    return;
                }
                if (answer != vb::vbNo)
                    return;
            }
        } catch (const vb::VbError& e) {
            if (isCancel(e))
                return;
            throw;
        }
        // Current only once it exists: a library that could not be made is never recorded.
        createLibrary(chosen.fileName);
        setCurrentLibrary(chosen.fileName);
        // No FillList follows, so the list stays as clearAndStatus left it: empty.
        clearAndStatus(QStringLiteral("Created ") + chosen.fileTitle + QStringLiteral("."));
    });
}

void Session::OpenLib() {
    guarded(QStringLiteral("Sub OpenLib"), [&] {
        vb::FileDialogResult chosen;
        try {
            chosen = vb::ports().fileDialog->show(openLibraryDialog(libraryPath()));
        } catch (const vb::VbError& e) {
            if (isCancel(e))
                return;
            throw;
        }
        // A file that fails SeeIfSVL is refused with a message, and the current library stays as
        // it was.
        if (!SeeIfSVL(chosen.fileName)) {
            ShowMessage(QStringLiteral("This is not a Scrivane Library"));
            return;
        }
        // The returned registry error number is ignored here. FillList reads libraryPath(), which
        // follows the newly recorded library only when no override is set.
        setCurrentLibrary(chosen.fileName);
        clearAndStatus(QStringLiteral("Opened ") + chosen.fileTitle + QStringLiteral("."));
        FillList();
    });
}

void Session::ClipboardContents(const QString& where) {
    // Taking the report name as `where` lets the menu and the toolbar share this body. Empty
    // clipboard text shows a message instead of the viewer.
    guarded(where, [&] {
        const QString text = vb::ClipboardGetText();
        if (text.isEmpty()) {
            ShowMessage(QStringLiteral("There is no text on the clipboard."));
            return;
        }
        clipboard.text = text;
        ui_->showClipboard();
    });
}

} // namespace scriv1

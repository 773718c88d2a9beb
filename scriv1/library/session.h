#pragma once
// The commands of the fragment library, written against the ports so that the windows only
// call them. A Session holds what the windows show (the title list, the status text, the
// fields of the store, preview and clipboard windows); the windows mirror it through Ui.
#include "platform/core/ports.h"
#include "scriv1/library/library_file.h"

#include <functional>

#include <QString>
#include <QStringList>

namespace scriv1 {

inline const QString kStoreCaption = QStringLiteral("Store Code");
inline const QString kEditCaption = QStringLiteral("Edit Code");

// What the windows do for the commands. Every member has a do-nothing default, so a session
// without windows (tests, the command line) runs the same commands.
class Ui {
public:
    virtual ~Ui() = default;
    virtual void titlesChanged() {} // the list was refilled; nothing is selected
    virtual void statusChanged() {} // status panel 1
    virtual void showMain() {}      // shows the main window, not modally
    virtual void showStore() {}     // loads the fields into the store window, shows it modally
    virtual void hideStore() {}     // after a successful OK; the window stays loaded
    virtual void unloadStore() {}   // Cancel or the frame's close
    virtual void showPreview() {}   // modal
    virtual void showClipboard() {} // modal
};

struct StoreFields {
    QString caption = kStoreCaption; // the mode: "Store Code" or "Edit Code"
    QString title;
    QString description;
    QString code;
    long helpTopic = 50;
};

struct ClipboardFields {
    QString text;
};

class Session {
public:
    explicit Session(Ui* ui = nullptr);
    void setUi(Ui* ui) { ui_ = ui ? ui : &none_; }

    // The library the commands work on: the current library (Code), or one named for this
    // session alone (the command line's --library).
    QString libraryPath() const;
    void setLibraryPath(const QString& path) { libraryOverride_ = path; }

    // ---- The title list `lstTitles` ------------------------------------------------------
    const QStringList& titles() const { return titles_; }
    int selectedIndex() const { return selected_; }
    // The list's text: the selected item, or the empty text.
    QString listText() const;
    // A click on an item: select it and show it in status panel 1 ("Sub lstTitles_Click").
    void lstTitlesClick(int index);
    void select(int index);
    // Selects a title by its text (the command line names the fragment this way).
    void selectTitle(const QString& title);
    void clearTitles();

    QString statusText; // status panel 1
    StoreFields store;
    PreviewBlock preview;
    ClipboardFields clipboard;

    // ---- Commands --------------------------------------------------------------------------
    void FillList();
    void Store();
    void Edit();
    // OK of the store window; true when the fragment was stored and the window hidden.
    bool cmdOK();
    void cmdCancel();
    void Delete();
    void Retrieve();
    void Preview();
    void Copy(bool move);
    void NewLib();
    void OpenLib();
    // The clipboard viewer; `where` is the report name of the menu or the toolbar.
    void ClipboardContents(const QString& where);

    // The main window's Load: settings keys, then `placement`, then the list when the current
    // library exists.
    template <class Placement> void mainLoad(Placement&& placement);

private:
    void mainLoadBody(const std::function<void()>& placement);
    void clearAndStatus(const QString& text);
    Ui* ui_;
    Ui none_;
    QStringList titles_;
    int selected_ = -1;
    QString forcedTitle_; // a title named by the command line
    QString libraryOverride_;
};

template <class Placement> void Session::mainLoad(Placement&& placement) {
    mainLoadBody(std::function<void()>(std::forward<Placement>(placement)));
}

// The message that refuses the store window's fields (the title with its blanks removed), or the
// empty text when they can be stored: an empty title, a line break in the title or description,
// or text that the code page cannot hold (the message names its first such character).
QString storeRefusal(const QString& title, const QString& description, const QString& code);
// "'title' has already been used. Try another title."
QString titleUsedMessage(const QString& title);

// The library choice dialogs' settings.
// The library dialogs start in the folder of the current library `current`, else in scriv1's data
// folder (made when missing).
QString libraryDialogFolder(const QString& current);
vb::FileDialogRequest openLibraryDialog(const QString& current);
vb::FileDialogRequest newLibraryDialog(const QString& current);
vb::FileDialogRequest copyLibraryDialog(const QString& current);

} // namespace scriv1

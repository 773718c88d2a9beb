/*
 * Implements the desktop ports with Qt: message boxes, the file dialog, the clipboard, the help
 * engine, posted keystrokes and small system services. installQtPorts creates one static instance
 * of each and registers them. Dialogs run through execModal so an installed ModalPort can answer
 * them, and each is watched with a QPointer because it may be deleted while it runs. Each service
 * first checks that a widget or GUI application exists, and then does nothing, returns a default
 * or raises an error.
 */
#include "platform/qt/qt_ports.h"

#include "platform/core/helpfile.h"
#include "platform/core/keys.h"
#include "platform/core/vberror.h"
#include "platform/qt/helpviewer.h"
#include "platform/qt/modal.h"
#include "platform/qt/suite_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

namespace vb {

namespace {

QWidget* activeParent() {
    // Without a widget application there is no parent, so dialogs are top-level; an open modal
    // dialog is preferred so a new one stacks above it.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QWidget* w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w;
}

QString applicationTitle() {
    const QString name = QGuiApplication::applicationDisplayName();
    // Falls back to the application name when no display name is set.
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

struct ButtonSpec {
    const char* text;
    int answer;
};

QList<ButtonSpec> buttonsFor(int set) {
    // Button texts and answer codes for each button set; a set not listed gets a single OK button.
    switch (set) {
    case vbOKCancel:
        return {{"OK", vbOK}, {"Cancel", vbCancel}};
    case vbAbortRetryIgnore:
        return {{"&Abort", vbAbort}, {"&Retry", vbRetry}, {"&Ignore", vbIgnore}};
    case vbYesNoCancel:
        return {{"&Yes", vbYes}, {"&No", vbNo}, {"Cancel", vbCancel}};
    case vbYesNo:
        return {{"&Yes", vbYes}, {"&No", vbNo}};
    case vbRetryCancel:
        return {{"&Retry", vbRetry}, {"Cancel", vbCancel}};
    default:
        return {{"OK", vbOK}};
    }
}

// Dynamic property that ties each button to its answer code; messageBoxAnswer reads it back.
const char* kAnswerProperty = "vbAnswer";

} // namespace

// ---- Message box ----------------------------------------------------------------------------

QMessageBox* buildMessageBox(const MessageRequest& r, QWidget* parent) {
    // The caller owns the returned box; it is not deleted on close.
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(r.title.isEmpty() ? applicationTitle() : r.title);
    box->setText(r.text);
    box->setTextFormat(Qt::PlainText);
    switch (r.icon()) {
    case vbCritical:
        box->setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box->setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box->setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box->setIcon(QMessageBox::Information);
        break;
    default:
        box->setIcon(QMessageBox::NoIcon);
        break;
    }
    // All buttons in one role keep the order the desktop of origin shows them in.
    const QList<ButtonSpec> specs = buttonsFor(r.buttons());
    QList<QPushButton*> buttons;
    for (const ButtonSpec& s : specs) {
        QPushButton* b = box->addButton(r.buttonTexts.value(s.answer, QString::fromLatin1(s.text)),
                                        QMessageBox::ActionRole);
        b->setProperty(kAnswerProperty, s.answer);
        b->setObjectName(QStringLiteral("button%1").arg(s.answer));
        buttons.append(b);
    }
    // An out-of-range default index picks the first button. Example: a Yes/No box asked for index
    // 2 defaults to Yes.
    const int def = r.defaultButton() < buttons.size() ? r.defaultButton() : 0;
    box->setDefaultButton(buttons[def]);
    // Esc answers Cancel where there is one, OK on a lone OK; Abort/Retry/Ignore and Yes/No cannot
    // be escaped.
    for (QPushButton* b : buttons) {
        const int a = b->property(kAnswerProperty).toInt();
        // Example: OK/Cancel escapes to Cancel, a lone OK to OK, Yes/No to nothing.
        if (a == vbCancel || (specs.size() == 1 && a == vbOK))
            box->setEscapeButton(b);
    }
    box->setWindowModality(Qt::ApplicationModal);
    if (r.systemModal())
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

int messageBoxAnswer(const QMessageBox* box) {
    // The clicked button gives the answer; with no click, the escape button, then the default
    // button; a box with none of these answers vbCancel.
    const QAbstractButton* b = box->clickedButton();
    if (!b)
        b = box->escapeButton();
    if (!b)
        b = box->defaultButton();
    return b ? b->property(kAnswerProperty).toInt() : vbCancel;
}

int QtMessageBox::show(const MessageRequest& request) {
    QMessageBox* box = buildMessageBox(request, activeParent());
    // If the box is deleted while it runs, the answer is vbCancel.
    QPointer<QMessageBox> guard(box);
    execModal(box);
    if (!guard)
        return vbCancel;
    const int answer = messageBoxAnswer(box);
    delete box;
    return answer;
}

// ---- File dialog ------------------------------------------------------------------------------

namespace {
// "*.svl" → "*.[sS][vV][lL]": the desktop of origin matches names without regard to case.
QString caseless(const QString& pattern) {
    // Letters inside [...] are copied as written, and letters without a case (where lower equals
    // upper) stay single.
    if (pattern == QLatin1String("*.*"))
        return QStringLiteral("*");
    QString out;
    bool inClass = false;
    for (const QChar c : pattern) {
        if (c == u'[')
            inClass = true;
        else if (c == u']')
            inClass = false;
        if (!inClass && c.isLetter() && c.toLower() != c.toUpper())
            out += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
        else
            out += c;
    }
    return out;
}

bool hasWildcard(const QString& s) {
    // True for names containing * or ?; the file dialog treats such names as patterns.
    return s.contains(u'*') || s.contains(u'?');
}
} // namespace

QStringList fileDialogNameFilters(const QString& filter) {
    // Each parsed filter becomes "description (patterns)"; no patterns gives "*", and an empty
    // description shows the raw patterns joined by ';'. Example: "Text files" with "*.txt" gives
    // "Text files (*.[tT][xX][tT])".
    QStringList out;
    for (const FileFilter& f : parseFilter(filter)) {
        QStringList pats;
        for (const QString& p : f.patterns)
            pats.append(caseless(p));
        if (pats.isEmpty())
            pats.append(QStringLiteral("*"));
        // The pattern part in parentheses is hidden (HideNameFilterDetails): the user sees the
        // description as written.
        const QString desc = f.description.isEmpty() ? f.patterns.join(u';') : f.description;
        out.append(QStringLiteral("%1 (%2)").arg(desc, pats.join(u' ')));
    }
    return out;
}

VbFileDialog::VbFileDialog(const FileDialogRequest& r, QWidget* parent) : QFileDialog(parent), request_(r) {
    // The Qt-drawn dialog is needed because the code below reaches into its child widgets: the
    // button box, the grid layout and the file type combo.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::HideNameFilterDetails, true);
    setOption(QFileDialog::DontConfirmOverwrite, true); // asked in accept(), through the message box port
    setAcceptMode(r.kind == FileDialogRequest::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::AnyFile); // existence is checked in accept() as the flags say
    if (!r.title.isEmpty())
        setWindowTitle(r.title);
    else
        setWindowTitle(r.kind == FileDialogRequest::Save ? tr("Save As") : tr("Open"));

    filters_ = fileDialogNameFilters(r.filter);
    if (filters_.isEmpty())
        filters_.append(tr("All Files (*)"));
    setNameFilters(filters_);
    // filterIndex counts from 1; 0 or a value past the end selects the first filter. Example: 3
    // with two filters gives index 0.
    const int index = r.filterIndex >= 1 && r.filterIndex <= filters_.size() ? r.filterIndex - 1 : 0;
    selectNameFilter(filters_[index]);

    QString dir = r.initDir;
    QString name = r.fileName;
    const QFileInfo nameInfo(name);
    // A name with a path: an absolute one sets the folder even over initDir; a relative one sets
    // it only when no initDir is given. Example: "/tmp/a.txt" with initDir "/home" opens in "/tmp"
    // with "a.txt"; "sub/a.txt" stays in "/home".
    if (!name.isEmpty() && (nameInfo.isAbsolute() || name.contains(u'/'))) {
        if (dir.isEmpty() || nameInfo.isAbsolute())
            dir = nameInfo.absolutePath();
        name = nameInfo.fileName();
    }
    // A missing or non-folder directory falls back to the current folder.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::currentPath();
    setDirectory(dir);
    // A name with wildcards only narrows the listing in the original; here the filters do that.
    if (!name.isEmpty() && !hasWildcard(name))
        selectFile(name);
    QString ext = r.defaultExt;
    // A leading dot is dropped: ".txt" becomes "txt", the form setDefaultSuffix expects.
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    if (!ext.isEmpty())
        setDefaultSuffix(ext);

    // The request's label keys are cast straight to QFileDialog::DialogLabel, so the two ranges
    // must line up at both ends.
    static_assert(int(QFileDialog::LookIn) == fdlLookIn && int(QFileDialog::Reject) == fdlReject);
    for (auto it = r.labels.cbegin(); it != r.labels.cend(); ++it)
        setLabelText(QFileDialog::DialogLabel(it.key()), it.value());

    auto* buttonBox = findChild<QDialogButtonBox*>();
    // Help uses the request's helpCommand when set, else HELP_CONTEXT when a context is given,
    // else HELP_CONTENTS.
    if ((r.flags & cdlOFNHelpButton) && buttonBox) {
        QPushButton* help = buttonBox->addButton(QDialogButtonBox::Help);
        help->setObjectName(QStringLiteral("helpButton"));
        connect(help, &QPushButton::clicked, this, [this] {
            HelpRequest h;
            h.owner = request_.owner;
            h.file = request_.helpFile;
            h.command = request_.helpCommand
                            ? unsigned(request_.helpCommand)
                            : (request_.helpContext ? unsigned(HELP_CONTEXT) : unsigned(HELP_CONTENTS));
            h.data = request_.helpContext;
            ports().help->winHelp(h);
        });
    }
    // The read-only box is added as a new full-width row at the bottom of the dialog's grid,
    // checked when the request's flags ask for read-only.
    if (!(r.flags & cdlOFNHideReadOnly)) {
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            readOnly_ = new QCheckBox(tr("Open as &read-only"), this);
            readOnly_->setObjectName(QStringLiteral("readOnlyBox"));
            readOnly_->setChecked(r.flags & cdlOFNReadOnly);
            grid->addWidget(readOnly_, grid->rowCount(), 0, 1, -1);
        }
    }
}

int VbFileDialog::chosenFilterIndex() const {
    // The selected filter comes back without its hidden pattern part, so ask the list itself.
    if (const auto* combo = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        if (combo->currentIndex() >= 0 && combo->count() == filters_.size())
            return combo->currentIndex() + 1;
    }
    const QString shown = selectedNameFilter();
    for (qsizetype i = 0; i < filters_.size(); ++i) {
        if (filters_[i] == shown || filters_[i].startsWith(shown + QStringLiteral(" (")))
            return int(i + 1);
    }
    return 1;
}

bool VbFileDialog::readOnlyChecked() const {
    return readOnly_ && readOnly_->isChecked();
}

void VbFileDialog::accept() {
    // Checks run in order, and each failure leaves the dialog open: folder or pattern, default
    // extension, parent folder, create-or-must-exist, read-only, overwrite.
    const QStringList files = selectedFiles();
    if (files.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    QString path = files.first();
    const QFileInfo typed(path);
    if (typed.isDir() || hasWildcard(typed.fileName())) {
        QFileDialog::accept(); // opens the folder or applies the pattern, as the dialog does
        return;
    }
    // Example: with default extension "txt", a typed "report" that does not exist becomes
    // "report.txt"; an existing "report" is kept as typed.
    if (!defaultSuffix().isEmpty() && typed.suffix().isEmpty() && !typed.exists())
        path += u'.' + defaultSuffix();
    const QFileInfo info(path);
    const QString title = windowTitle();
    const long flags = request_.flags;
    const bool exists = info.exists();
    // Any of these three flags requires the file's folder to exist.
    if ((flags & (cdlOFNPathMustExist | cdlOFNFileMustExist | cdlOFNCreatePrompt)) && !info.dir().exists()) {
        MsgBox(tr("%1\nPath does not exist.\nPlease verify the correct path was given.")
                   .arg(QDir::toNativeSeparators(path)),
               vbOKOnly | vbExclamation, title);
        return;
    }
    // CreatePrompt is checked before FileMustExist, so with both set a missing file gets the
    // question; answering No keeps the dialog open.
    if (!exists && (flags & cdlOFNCreatePrompt)) {
        if (MsgBox(tr("%1\nThis file does not exist.\nCreate the file?").arg(QDir::toNativeSeparators(path)),
                   vbYesNo | vbQuestion, title) != vbYes)
            return;
    } else if (!exists && (flags & cdlOFNFileMustExist)) {
        MsgBox(tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                   .arg(QDir::toNativeSeparators(path)),
               vbOKOnly | vbExclamation, title);
        return;
    }
    if (exists && (flags & cdlOFNNoReadOnlyReturn) && !info.isWritable()) {
        MsgBox(tr("%1\nThis file is read-only.\nUse a different name.").arg(QDir::toNativeSeparators(path)),
               vbOKOnly | vbExclamation, title);
        return;
    }
    // Overwrite is asked only in Save dialogs.
    if (exists && request_.kind == FileDialogRequest::Save && (flags & cdlOFNOverwritePrompt)) {
        if (MsgBox(tr("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path)),
                   vbYesNo | vbExclamation | vbDefaultButton2, title) != vbYes)
            return;
    }
    chosen_ = info.absoluteFilePath();
    // done closes with Accepted directly, skipping QFileDialog::accept's own handling of the
    // selection.
    done(QDialog::Accepted);
}

FileDialogResult QtFileDialog::show(const FileDialogRequest& request) {
    // Defaults come from the request; the dialog's choice, filter index and read-only box are read
    // before it is deleted.
    auto* dialog = new VbFileDialog(request, activeParent());
    QPointer<VbFileDialog> guard(dialog);
    const int rc = execModal(dialog);
    FileDialogResult result;
    result.filterIndex = request.filterIndex;
    result.flags = request.flags;
    QString chosen;
    if (guard) {
        chosen = rc == QDialog::Accepted ? dialog->chosenFile() : QString();
        result.filterIndex = dialog->chosenFilterIndex();
        // Checked sets the read-only flag; an offered but unchecked box clears it; a hidden box
        // leaves it as requested.
        if (dialog->readOnlyChecked())
            result.flags |= cdlOFNReadOnly;
        else if (!(request.flags & cdlOFNHideReadOnly))
            result.flags &= ~long(cdlOFNReadOnly);
        delete dialog;
    }
    // Cancel, or a dialog deleted while it ran: errCancel is raised if asked for, otherwise the
    // result has no file name and the request's filter index.
    if (chosen.isEmpty()) {
        if (request.cancelError)
            raise(errCancel);
        result.filterIndex = request.filterIndex;
        return result;
    }
    result.fileName = chosen;
    result.fileTitle = QFileInfo(chosen).fileName();
    // Unless NoChangeDir is set, the process's current folder moves to the chosen file's folder.
    if (!(request.flags & cdlOFNNoChangeDir))
        QDir::setCurrent(
            QFileInfo(chosen).absolutePath()); // the dialog moves the current folder, as the original does
    return result;
}

// ---- Clipboard ------------------------------------------------------------------------------

namespace {
QClipboard* clipboardOrRaise(int number) {
    // The caller's error number is raised when no GUI application exists (noting why) or no
    // clipboard is available.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        raise(number, errorDescription(number) + QStringLiteral(" (no desktop session)"));
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb)
        raise(number);
    return cb;
}
} // namespace

QString QtClipboard::text() {
    return clipboardOrRaise(errClipboardOpen)->text();
}

bool QtClipboard::hasText() {
    // An empty clipboard text counts as no text.
    return !clipboardOrRaise(errClipboardOpen)->text().isEmpty();
}

void QtClipboard::setText(const QString& t) {
    clipboardOrRaise(errClipboardOpen)->setText(t);
}

void QtClipboard::clear() {
    clipboardOrRaise(errClipboardEmpty)->clear();
}

void QtClipboard::setChangedCallback(std::function<void()> callback) {
    // Each call replaces the callback, but the signal is connected once; the lambda reads changed_
    // when the signal fires, so the latest callback runs. Without a GUI application it is only
    // stored, and a later call connects it.
    changed_ = std::move(callback);
    if (connected_ || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    connected_ = true;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, QGuiApplication::clipboard(),
                     [this] {
                         if (changed_)
                             changed_();
                     });
}

// ---- Help engine ------------------------------------------------------------------------------

QList<HelpViewer*> QtHelp::viewers() const {
    QList<HelpViewer*> out;
    // Closed viewers have deleted themselves and are skipped; the help-on-help window comes last.
    for (const auto& v : viewers_) {
        if (v)
            out.append(v.data());
    }
    if (helpOnHelp_)
        out.append(helpOnHelp_.data());
    return out;
}

HelpViewer* QtHelp::viewerFor(const QString& file) const {
    // Keyed by the absolute path of the resolved file, the same key openViewer stores under.
    const QString key = QFileInfo(resolveHelpPath(file)).absoluteFilePath();
    auto it = viewers_.find(key);
    return it == viewers_.end() ? nullptr : it.value().data();
}

namespace {
void reportHelpError(const QString& file, const VbError& e) {
    QString text;
    // A missing file is reported with the name as the caller gave it; any other error shows its
    // own description.
    if (e.number() == errFileNotFound || e.number() == errPathNotFound)
        text = QObject::tr("Cannot find the help file \"%1\".").arg(QDir::toNativeSeparators(file));
    else
        text = e.description();
    MsgBox(text, vbOKOnly | vbExclamation, QObject::tr("Help"));
}
} // namespace

HelpViewer* QtHelp::openViewer(const QString& file) {
    // One viewer per absolute path; an open one is reused, and reloaded when the file's
    // modification time differs from loadedModified. A closed viewer's entry is null, so a new
    // window replaces it.
    const QString path = resolveHelpPath(file);
    const QString key = QFileInfo(path).absoluteFilePath();
    QPointer<HelpViewer> viewer = viewers_.value(key);
    try {
        const QDateTime modified = QFileInfo(path).lastModified();
        if (viewer) {
            if (modified != viewer->loadedModified) { // changed on disk: read it again
                viewer->setHelpFile(HelpFile::load(path));
                viewer->loadedModified = modified;
            }
            return viewer;
        }
        viewer = new HelpViewer(HelpFile::load(path));
        viewer->loadedModified = modified;
        viewers_.insert(key, viewer);
        return viewer;
    } catch (const VbError& e) {
        // Load errors are shown to the user and return null; HelpFile::load runs before
        // setHelpFile, so an open viewer keeps its old file when a reload fails.
        reportHelpError(file, e);
        return nullptr;
    }
}

bool QtHelp::showPopup(const QString& file, long topic) {
    QString text;
    try {
        // The file is loaded again on every call; a topic of 0 or below, or one the file lacks,
        // shows a fixed note instead.
        const HelpFile f = HelpFile::load(resolveHelpPath(file));
        const HelpTopic* t = topic > 0 ? f.topic(topic) : nullptr;
        text = t ? t->plainText() : QObject::tr("No help topic is associated with this item.");
    } catch (const VbError& e) {
        reportHelpError(file, e);
        return false;
    }
    // Only one popup at a time: the previous one is closed first.
    if (popup_)
        popup_->close();
    popup_ = new HelpPopup(text);
    popup_->showNear(QCursor::pos());
    return true;
}

namespace {
// The window that asked for help: the owner's window, else the active one.
const QWidget* requester(WindowHandle owner) {
    // The top-level window of the owner's handle, else the active window, which may be null.
    if (owner)
        if (const QWidget* w = QWidget::find(WId(owner)))
            return w->window();
    return QApplication::activeWindow();
}
} // namespace

bool QtHelp::winHelp(const HelpRequest& r) {
    // Without a widget application nothing is shown and false is returned.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    switch (r.command) {
    case HELP_QUIT: {
        if (popup_)
            popup_->close();
        if (r.file.isEmpty()) {
            // viewers() includes the help-on-help window, so it closes too; the map entries are
            // dropped.
            for (HelpViewer* v : viewers())
                v->close();
            viewers_.clear();
        } else if (HelpViewer* v = viewerFor(r.file)) {
            v->close();
            viewers_.remove(QFileInfo(resolveHelpPath(r.file)).absoluteFilePath());
        }
        return true;
    }
    case HELP_HELPONHELP: {
        // The help-on-help window is created once and reused.
        if (!helpOnHelp_)
            helpOnHelp_ = new HelpViewer(helpOnHelpFile());
        helpOnHelp_->showContents();
        if (!helpOnHelp_->isVisible())
            centreOn(helpOnHelp_, requester(r.owner));
        helpOnHelp_->show();
        helpOnHelp_->raise();
        helpOnHelp_->activateWindow();
        return true;
    }
    case HELP_CONTEXTPOPUP:
        return showPopup(r.file, long(r.data));
    default:
        break;
    }

    // With the file already open only its contents topic changes; otherwise the file is opened
    // below and the case returns before the window is shown.
    if (r.command == HELP_SETCONTENTS) {
        if (HelpViewer* v = viewerFor(r.file)) {
            v->setContentsTopic(long(r.data));
            return true;
        }
    }
    HelpViewer* v = openViewer(r.file);
    if (!v)
        return false;
    // The viewer speaks the asking module's language; a request without texts (the host's own
    // F1 on an add-in's menu line) leaves an open viewer's texts as they are.
    if (!r.labels.isEmpty())
        v->setLabels(r.labels);
    bool ok = true;
    switch (r.command) {
    case HELP_CONTEXT:
        // false when the file has no such topic; the window still opens with a note.
        ok = v->showTopic(long(r.data)); // a missing topic: the window says so
        break;
    case HELP_FORCEFILE:
        // Shows the contents topic only if nothing is on show yet.
        if (v->currentTopic() < 0)
            v->showContents();
        break;
    case HELP_SETCONTENTS:
        v->setContentsTopic(long(r.data));
        return true; // sets, shows nothing
    case HELP_FINDER:
        v->showTab(HelpViewer::ContentsTab);
        if (v->currentTopic() < 0)
            v->showContents();
        break;
    case HELP_TAB:
        // r.data picks the tab; anything but the search tab gives the contents tab.
        v->showTab(int(r.data));
        if (v->currentTopic() < 0)
            v->showContents();
        break;
    case HELP_KEY:
        // KEY shows the single topic a whole key names; PARTIALKEY always lists matches in the
        // search pane.
        v->search(r.key, true);
        break;
    case HELP_PARTIALKEY:
        v->search(r.key, false);
        break;
    case HELP_CONTENTS:
    default:
        v->showContents();
        break;
    }
    // Returns false only when the file cannot be opened or the topic is missing.
    if (!v->isVisible())
        centreOn(v, requester(r.owner));
    v->show();
    v->raise();
    v->activateWindow();
    return ok;
}

// ---- Keystrokes -------------------------------------------------------------------------------

namespace {
// Posted for each press and release; on delivery the key event goes to the widget that has the
// focus at that moment.
class StrokeEvent final : public QEvent {
public:
    static QEvent::Type kind() {
        // Registered once, on first use; every stroke event shares this type.
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    StrokeEvent(const KeyStroke& s, bool press) : QEvent(kind()), stroke(s), isPress(press) {}
    KeyStroke stroke;
    bool isPress;
};

class StrokeDispatcher final : public QObject {
public:
    // Posted but not yet delivered events; sendKeys waits for this to reach zero.
    int pending = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() != StrokeEvent::kind())
            return QObject::event(e);
        auto* s = static_cast<StrokeEvent*>(e);
        // Counted down before the target check, so an event with no focus or active window still
        // lets a waiting sendKeys finish.
        --pending;
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        if (!target)
            return true;
        QKeyEvent key(s->isPress ? QEvent::KeyPress : QEvent::KeyRelease, s->stroke.key, s->stroke.modifiers,
                      s->stroke.text);
        // Sent at delivery time to whatever has the focus then, so a stroke that moves the focus
        // (such as Tab) sends the next stroke to the new widget.
        QCoreApplication::sendEvent(target, &key);
        return true;
    }
};

StrokeDispatcher* dispatcher() {
    // A single dispatcher, created again if it was deleted; it gets the application as its parent
    // so it is deleted with it, set here in case no application existed when it was created.
    static QPointer<StrokeDispatcher> d;
    if (!d)
        d = new StrokeDispatcher; // lives until the application goes; parented to it below
    if (!d->parent())
        d->setParent(QCoreApplication::instance());
    return d;
}
} // namespace

void QtKeySender::sendKeys(const QString& keys, bool wait) {
    // Parsing comes before the application check, so bad notation raises even without a GUI.
    const QList<KeyStroke> strokes = parseKeys(keys); // bad notation raises 5 before anything is sent
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    StrokeDispatcher* d = dispatcher();
    for (const KeyStroke& s : strokes) {
        QCoreApplication::postEvent(d, new StrokeEvent(s, true));
        QCoreApplication::postEvent(d, new StrokeEvent(s, false));
        // Each stroke is a press and a release, so pending grows by 2 per stroke.
        d->pending += 2;
    }
    if (wait) {
        QPointer<StrokeDispatcher> guard(d);
        // With wait, events are processed until every stroke is delivered or the dispatcher is
        // gone; without it, strokes arrive when the event loop next runs.
        while (guard && guard->pending > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// ---- Small desktop services ---------------------------------------------------------------

void QtSystem::beep() {
    // Beeps only when a widget application exists.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

namespace {
Qt::CursorShape cursorFor(int pointer) {
    // Codes 5 and 15 give the same shape; any code not listed gives the arrow.
    switch (pointer) {
    case 1:
        return Qt::ArrowCursor;
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    case 15:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}
} // namespace

void QtSystem::setMousePointer(int pointer) {
    // The code is stored even without a GUI.
    pointer_ = pointer;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (pointer == vbDefault) {
        if (overridden_)
            QGuiApplication::restoreOverrideCursor();
        overridden_ = false;
        return;
    }
    // At most one override cursor is pushed: later shapes replace it, so a single restore brings
    // back the normal cursor.
    if (overridden_) {
        QGuiApplication::changeOverrideCursor(QCursor(cursorFor(pointer)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(cursorFor(pointer)));
        overridden_ = true;
    }
}

namespace {
// The primary screen's full size, not its available area; 1024×768 when there is no GUI or no
// screen.
QSize screenPixels() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* s = QGuiApplication::primaryScreen())
            return s->geometry().size();
    }
    return {1024, 768};
}
} // namespace

int QtSystem::screenWidthTwips() const {
    // Pixels times twips per pixel; if twipsPerPixelX() gives 15, a 1920 px screen is 28800 twips.
    return screenPixels().width() * twipsPerPixelX();
}
int QtSystem::screenHeightTwips() const {
    return screenPixels().height() * twipsPerPixelY();
}

void QtSystem::endProgram(int exitCode) {
    // Windows are closed only on the first call; a close handler that calls endProgram again goes
    // straight to the exit.
    static bool ending = false;
    if (!ending) {
        ending = true;
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::closeAllWindows();
    }
    // _Exit does not flush stdio buffers, so pending output is written first.
    std::fflush(stdout);
    std::fflush(stderr);
    // Ends at once, as the run-time's End does: the program's state is saved by its own handlers
    // (run above), and running the library's exit-time destructors with the application still on
    // the stack can crash on the way out.
    std::_Exit(exitCode);
}

Ports installQtPorts() {
    // One static instance per service for the whole run; repeated calls register the same objects
    // again.
    static QtMessageBox messageBox;
    static QtFileDialog fileDialog;
    static QtClipboard clipboard;
    static QtHelp help;
    static QtKeySender keys;
    static QtSystem system;
    applySuiteLook();
    return installPorts(Ports{&messageBox, &fileDialog, &clipboard, &help, &keys, &system});
}

} // namespace vb

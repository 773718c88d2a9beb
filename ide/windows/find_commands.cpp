/*
 * Runs the Edit menu's Find, Replace and Find Next commands through a dialog and a results pane,
 * with the search last taken from the dialog (last_) driving F3 and Shift+F3. Each dialog button
 * first takes the dialog's boxes into last_ and saves them among the last eight searches in the
 * settings. Searching one code window selects the next match in its editor; searching the project
 * lists every match in the pane and selects the first past the caret, ordered by component, line
 * and column. Replacing goes through document cursors in open windows, one undo step each, and
 * through setCode() for components without one.
 */
#include "ide/windows/find_commands.h"

#include "ide/windows/code_window.h"
#include "ide/windows/find_dialog.h"
#include "ide/windows/find_results.h"
#include "ide/windows/ide_actions.h"
#include "ide/windows/ide_host.h"
#include "ide/windows/main_window.h"
#include "ide/windows/window_table.h"
#include "platform/core/ports.h"
#include "platform/core/settings.h"

#include <QEvent>
#include <QHash>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <tuple>

namespace ide {

namespace {
// History entries are stored under this application and section, keyed by kind and number: "Find1"
// to "Find8".
const QString kSettingsApp = QStringLiteral("vbide");
const QString kHistorySection = QStringLiteral("Find");
constexpr int kHistoryLength = 8;

// Where a match or the caret is across the project: component (project order), line, column.
using Place = std::tuple<qsizetype, int, qsizetype>;

// Hides the dialog and the results pane with the main window, as the host's other windows go.
class HideWithMain final : public QObject {
public:
    HideWithMain(QObject* parent, QList<QWidget*> windows) : QObject(parent), windows_(std::move(windows)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Closed, not minimized (the desktop's hiding is spontaneous).
        if (event->type() == QEvent::Hide && !event->spontaneous())
            for (QWidget* w : windows_)
                w->hide();
        // The filter only watches: passing the event on lets the main window handle its own hide
        // as well.
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QWidget*> windows_;
};
} // namespace

FindCommands::FindCommands(IdeMainWindow* main)
    : QObject(main), main_(main), dialog_(new FindDialog(main)), results_(new FindResults(main)) {
    IdeActions& commands = *main->actions();
    commands.setHandler("mnuEditFind", [this] { showDialog(false); });
    commands.setHandler("mnuEditReplace", [this] { showDialog(true); });
    // With nothing searched yet, F3 asks what to find.
    commands.setHandler("mnuEditFindNext", [this] {
        if (last_.what.isEmpty())
            showDialog(false);
        else
            findNext(false);
    });
    commands.setHandler("mnuEditFindPrevious", [this] {
        if (last_.what.isEmpty())
            showDialog(false);
        else
            findNext(true);
    });
    commands.attachTo(dialog_);
    commands.attachTo(results_);
    // The filter belongs to this object and watches the main window.
    main->installEventFilter(new HideWithMain(this, {dialog_, results_}));

    // A button of the dialog: the boxes become the last search. A code window opened on the way
    // takes the focus; the dialog keeps it for the next click.
    const auto fromDialog = [this](const std::function<void()>& command) {
        return [this, command] {
            takeRequest();
            command();
            if (dialog_->isVisible())
                dialog_->activateWindow();
        };
    };
    connect(dialog_, &FindDialog::findNextClicked, this, fromDialog([this] { findNext(false); }));
    connect(dialog_, &FindDialog::replaceClicked, this, fromDialog([this] { replaceOne(); }));
    connect(dialog_, &FindDialog::replaceAllClicked, this, fromDialog([this] { replaceAll(); }));
    // A match picked in the pane: its component is looked up by name, its window opened and the
    // match selected; a component gone since the search does nothing.
    connect(results_, &FindResults::matchChosen, this, [this](const ProjectMatch& m) {
        vbproject::Project* project = main_->project();
        if (vbproject::Component* c = project ? project->component(m.component) : nullptr)
            select(main_->openCodeWindow(c), m.line, m.column, m.match.length);
    });

    // Their places at the first show: the dialog under the main window's strip, the results pane
    // along the bottom of the work area between the toolbox and the project window.
    const QRect area = main->host()->WorkArea();
    // The dialog is centred across the work area, its top a sixth of the way down.
    dialog_->adjustSize();
    dialog_->move(area.left() + (area.width() - dialog_->width()) / 2, area.top() + area.height() / 6);
    // The pane is half the area's width and a quarter of its height, at most 240 pixels, its left
    // a sixth in and its bottom 40 pixels up. For a 1920 by 1080 area at the origin: 960 by 240 at
    // x 320, y 799, the area's bottom being 1079.
    results_->resize(area.width() / 2, qMin(240, area.height() / 4));
    results_->move(area.left() + area.width() / 6, area.bottom() - results_->height() - 40);
}

// ---- The last search --------------------------------------------------------------------------

QStringList FindCommands::history(const char* kind) const {
    // Reads slots 1 to kHistoryLength in order, newest first, skipping empty ones.
    QStringList list;
    for (int i = 1; i <= kHistoryLength; ++i) {
        const QString text =
            vb::GetSetting(kSettingsApp, kHistorySection, QString::fromLatin1(kind) + QString::number(i));
        if (!text.isEmpty())
            list.append(text);
    }
    return list;
}

void FindCommands::remember(const char* kind, const QString& text) {
    QStringList list = history(kind);
    // Nothing is written for an empty text or one already first.
    if (text.isEmpty() || list.value(0) == text)
        return;
    // A text already listed moves to the front instead of appearing twice. All kHistoryLength
    // slots are written, empty past the list's end, so a ninth entry is dropped. With "b", "c"
    // stored, remembering "c" stores "c", "b".
    list.removeAll(text);
    list.prepend(text);
    for (int i = 0; i < kHistoryLength; ++i) {
        try {
            vb::SaveSetting(kSettingsApp, kHistorySection, QString::fromLatin1(kind) + QString::number(i + 1),
                            list.value(i));
        } catch (const std::exception&) {
            return; // a settings file that cannot be written only loses the list
        }
    }
}

void FindCommands::takeRequest() {
    // The replace box counts only in the Replace dialog; the dialog's lists are then read back
    // from the settings just written.
    last_ = dialog_->request();
    remember("Find", last_.what);
    if (dialog_->isReplace())
        remember("Replace", last_.with);
    dialog_->setHistory(history("Find"), history("Replace"));
}

void FindCommands::showDialog(bool replace) {
    // Starts from the last search. A selection within one line becomes the text to find
    // (selectedText() marks line ends with U+2029); with no selection the word at the caret does;
    // a selection over several lines keeps the last search's text.
    FindRequest request = last_;
    CodeWindow* w = main_->activeCodeWindow();
    if (w) {
        const QTextCursor caret = w->editor()->textCursor();
        const QString selected = caret.selectedText();
        if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) {
            request.what = selected;
        } else if (!caret.hasSelection()) {
            const QString line = caret.block().text();
            const FindMatch word = wordAt(line, caret.positionInBlock());
            if (word.length > 0)
                request.what = line.mid(word.start, word.length);
        }
    }
    // Still empty: the newest text in the history, or nothing when it is empty too.
    if (request.what.isEmpty())
        request.what = history("Find").value(0);
    if (request.with.isEmpty())
        request.with = history("Replace").value(0);
    dialog_->setHistory(history("Find"), history("Replace"));
    // The dialog is told whether a code window is active.
    dialog_->showAs(replace, request, w != nullptr);
}

// An empty text clears the dialog's message and shows no message box.
void FindCommands::tell(const QString& text) {
    // In the dialog while it is open (a message box would hide under it); else in a message box.
    if (dialog_->isVisible())
        dialog_->tell(text);
    else if (!text.isEmpty())
        vb::MsgBox(text, vb::vbOKOnly | vb::vbInformation, QString::fromLatin1(kHostTitle));
}

// ---- Finding ----------------------------------------------------------------------------------

namespace {
// An empty pattern gives an empty message, so nothing shows outside the dialog.
QString invalidText(const FindRequest& request) {
    return request.what.isEmpty()
               ? QString()
               : QStringLiteral("The pattern \"%1\" cannot be used: a \"[\" is not closed.")
                     .arg(request.what);
}
const QString kNotFound = QStringLiteral("Search text not found.");
const QString kSearched = QStringLiteral("The specified region has been searched.");
} // namespace

bool FindCommands::findNext(bool backward) {
    const Finder finder(last_.what, last_.options);
    if (!finder.isValid()) {
        tell(invalidText(last_));
        return false;
    }
    // A usable search clears the message of the one before.
    dialog_->tell(QString());
    // Up searches backward; Shift+F3 goes the other way from the direction asked.
    const bool up = (last_.direction == FindDirection::Up) != backward;
    // For example Down with Shift+F3 searches up, and Up with Shift+F3 searches down. Project
    // scope needs no code window; the others search the active one.
    if (last_.scope == FindScope::Project)
        return findInProject(finder, up);
    CodeWindow* w = main_->activeCodeWindow();
    if (!w) {
        tell(QStringLiteral("No code window is open: choose Current Project to search the project."));
        return false;
    }
    return findInCode(w, finder, up);
}

FindRange FindCommands::scopeRange(CodeWindow* window, const QString& text) const {
    // Only the Procedure scope narrows the search, to the procedure around the selection's start;
    // an empty range is the whole text.
    if (last_.scope != FindScope::Procedure)
        return {};
    return procedureRange(text, window->editor()->textCursor().selectionStart());
}

bool FindCommands::findInCode(CodeWindow* window, const Finder& finder, bool backward) {
    // The editor's text has one character per line end, so its positions are the document's.
    const QString text = window->editor()->toPlainText();
    const FindRange range = scopeRange(window, text);
    const QTextCursor caret = window->editor()->textCursor();
    // Forward starts past the selection and backward before it, so a match already selected is
    // passed over. Only the All direction wraps round the text's ends.
    const qsizetype from = backward ? caret.selectionStart() : caret.selectionEnd();
    const bool wrap = last_.direction == FindDirection::All;
    const std::optional<FindMatch> m = finder.findNext(text, from, backward, range, wrap);
    if (!m) {
        // With no next match, a search of the whole range tells a text that is absent from one
        // only absent in the direction searched.
        tell(finder.findAll(text, range).isEmpty() ? kNotFound : kSearched);
        return false;
    }
    QTextCursor select(window->editor()->document());
    select.setPosition(int(m->start));
    select.setPosition(int(m->start + m->length), QTextCursor::KeepAnchor);
    window->editor()->setTextCursor(select);
    window->editor()->ensureCursorVisible();
    return true;
}

bool FindCommands::findInProject(const Finder& finder, bool backward) {
    vbproject::Project* project = main_->project();
    if (!project)
        return false;
    // Every component's code in project order; order maps a name to its index there.
    QList<SearchedCode> codes;
    QHash<QString, qsizetype> order;
    for (vbproject::Component* c : project->components()) {
        order.insert(c->name(), codes.size());
        codes.append({c->name(), c->code()});
    }
    // The pane shows every match, whichever one is selected next.
    const QList<ProjectMatch> matches = ide::findInProject(codes, finder);
    results_->showMatches(last_.what, matches);
    if (matches.isEmpty()) {
        tell(kNotFound);
        return false;
    }
    // From the caret of the code window worked in (the project's start when there is none).
    Place caretStart{-1, 0, 0};
    // With no window, forward starts at component -1, before every match, and backward at the
    // component count, after every match.
    Place caretEnd{-1, 0, 0};
    // Places compare as tuples, component first; lines count from 1 and columns from the line's
    // start. A component not found in the project gets -1, before every match.
    if (CodeWindow* w = main_->activeCodeWindow()) {
        const QTextCursor caret = w->editor()->textCursor();
        const qsizetype component = order.value(w->component()->name(), -1);
        const QTextBlock first = w->editor()->document()->findBlock(caret.selectionStart());
        const QTextBlock last = w->editor()->document()->findBlock(caret.selectionEnd());
        caretStart = {component, first.blockNumber() + 1, caret.selectionStart() - first.position()};
        caretEnd = {component, last.blockNumber() + 1, caret.selectionEnd() - last.position()};
    } else if (backward) {
        caretStart = {codes.size(), 0, 0};
    }
    const auto start = [&](const ProjectMatch& m) {
        return Place{order.value(m.component), m.line, m.column};
    };
    const auto end = [&](const ProjectMatch& m) {
        return Place{order.value(m.component), m.line, m.column + m.match.length};
    };
    qsizetype at = -1;
    // Forward takes the first match starting at or after the selection's end, backward the last
    // ending at or before its start, both reading the list as in project order. A selected match
    // at columns 3 to 7 starts at 3, before the end 7, so it is passed and the next one taken.
    if (!backward) {
        for (qsizetype i = 0; i < matches.size() && at < 0; ++i)
            if (start(matches[i]) >= caretEnd)
                at = i;
    } else {
        for (qsizetype i = matches.size() - 1; i >= 0 && at < 0; --i)
            if (end(matches[i]) <= caretStart)
                at = i;
    }
    if (at < 0) {
        // Outside All, running off the project's end stops; All wraps to the first match, or going
        // up to the last.
        if (last_.direction != FindDirection::All) {
            tell(kSearched);
            return false;
        }
        at = backward ? matches.size() - 1 : 0;
    }
    const ProjectMatch& m = matches[at];
    // The pane marks the chosen match.
    results_->setCurrent(int(at));
    select(main_->openCodeWindow(project->component(m.component)), m.line, m.column, m.match.length);
    return true;
}

void FindCommands::select(CodeWindow* window, int line, qsizetype column, qsizetype length) {
    if (!window)
        return;
    // Lines count from 1. Both ends are clamped to the line's last column, since a block's length
    // counts its line end: a match running past the text ends with it.
    const QTextBlock block = window->editor()->document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + int(qMin<qsizetype>(column, block.length() - 1)));
    cursor.setPosition(block.position() + int(qMin<qsizetype>(column + length, block.length() - 1)),
                       QTextCursor::KeepAnchor);
    window->editor()->setTextCursor(cursor);
    window->editor()->centerCursor();
}

// ---- Replacing --------------------------------------------------------------------------------

bool FindCommands::replaceOne() {
    const Finder finder(last_.what, last_.options);
    if (!finder.isValid()) {
        tell(invalidText(last_));
        return false;
    }
    CodeWindow* w = main_->activeCodeWindow();
    bool replaced = false;
    if (w) {
        QTextCursor selection = w->editor()->textCursor();
        const QString text = w->editor()->toPlainText();
        const FindRange range = scopeRange(w, text);
        // A negative end is the whole text.
        const qsizetype rangeEnd = range.end < 0 ? text.size() : range.end;
        // Only a selection that is exactly one match, inside the scope, is replaced.
        const QList<FindMatch> inside =
            finder.findAll(text, {selection.selectionStart(), selection.selectionEnd()});
        // The pattern is searched within the selection alone, and counts only when exactly one
        // match fills it from start to end inside the scope. Otherwise nothing is replaced and the
        // click only finds the next match.
        if (selection.hasSelection() && inside.size() == 1 && inside[0].start == selection.selectionStart() &&
            inside[0].length == selection.selectionEnd() - selection.selectionStart() &&
            selection.selectionStart() >= range.start && selection.selectionEnd() <= rangeEnd) {
            const int start = selection.selectionStart();
            // Tracking is off so the replacement is not respelled as typing.
            w->editor()->setTrackingEdits(false);
            selection.insertText(last_.with);
            w->editor()->setTrackingEdits(true);
            // Going on from the replacement's end (going up, from its start).
            if (last_.direction == FindDirection::Up)
                selection.setPosition(start);
            w->editor()->setTextCursor(selection);
            replaced = true;
        }
    }
    // Finding runs even when nothing was replaced, and only then is the count shown: findNext()
    // clears the dialog's message, so showing it first would lose it.
    const bool found = findNext(false);
    if (replaced)
        showReplaced(1, {w});
    return found || replaced;
}

int FindCommands::replaceIn(CodeWindow* window, const Finder& finder, FindRange range) {
    CodeEditor* editor = window->editor();
    // The positions are the plain text's, which are the document's.
    const QList<FindMatch> matches = finder.findAll(editor->toPlainText(), range);
    if (matches.isEmpty())
        return 0;
    // One edit block: one Ctrl+Z in this window takes every replacement back.
    editor->setTrackingEdits(false);
    QTextCursor edit(editor->document());
    edit.beginEditBlock();
    // Replaced from the last match back, so each edit leaves earlier positions valid: with matches
    // at 5 and 20 and "ab" becoming "abcd", doing 5 first would move the second to 22.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        edit.setPosition(int(it->start));
        edit.setPosition(int(it->start + it->length), QTextCursor::KeepAnchor);
        edit.insertText(last_.with);
    }
    edit.endEditBlock();
    editor->setTrackingEdits(true);
    return int(matches.size());
}

int FindCommands::replaceAll() {
    const Finder finder(last_.what, last_.options);
    if (!finder.isValid()) {
        tell(invalidText(last_));
        return 0;
    }
    int count = 0;
    QList<CodeWindow*> changed;
    QList<const vbproject::Component*> unopened;
    if (last_.scope == FindScope::Project) {
        vbproject::Project* project = main_->project();
        for (vbproject::Component* c : project ? project->components() : QList<vbproject::Component*>{}) {
            // A component with an open window is replaced in its document and skipped below,
            // whether or not anything matched.
            if (CodeWindow* w = main_->codeWindow(c)) {
                if (const int n = replaceIn(w, finder, {})) {
                    count += n;
                    changed.append(w);
                }
                continue;
            }
            // No window is opened for it: its buffer keeps the change as one step, which Undo
            // takes back in the window the user opens later.
            QString code = c->code();
            if (const int n = finder.replaceAll(code, last_.with)) {
                c->setCode(code);
                count += n;
                unopened.append(c);
            }
        }
    } else if (CodeWindow* w = main_->activeCodeWindow()) {
        // The active window alone, within the scope's range; it is listed as changed even with no
        // match, though then no count is shown.
        count = replaceIn(w, finder, scopeRange(w, w->editor()->toPlainText()));
        changed.append(w);
    } else {
        tell(QStringLiteral("No code window is open: choose Current Project to search the project."));
        return 0;
    }
    if (count == 0)
        tell(kNotFound);
    else
        showReplaced(count, changed, unopened);
    return count;
}

void FindCommands::showReplaced(int count, const QList<CodeWindow*>& changed,
                                const QList<const vbproject::Component*>& unopened) {
    const QString text = count == 1 ? QStringLiteral("1 replacement made.")
                                    : QStringLiteral("%1 replacements made.").arg(count);
    dialog_->tell(text);
    main_->statusBar()->showMessage(text);
    // The count is about this change only: the next edit (an Undo) takes it away; a save writes its own.
    delete statusWatch_.data();
    // The old watcher was deleted first, which ends its connections, so only the latest count is
    // cleared by an edit; the new one is the context of this count's watches.
    statusWatch_ = new QObject(this);
    const auto clearOnEdit = [this, text](CodeWindow* w) {
        // The first change to any watched document clears the status bar, but only while it still
        // shows this count, then ends the watcher and with it every other watch of this count.
        connect(w->editor()->document(), &QTextDocument::contentsChanged, statusWatch_, [this, text] {
            if (main_->statusBar()->currentMessage() == text)
                main_->statusBar()->clearMessage();
            statusWatch_->deleteLater();
        });
    };
    for (CodeWindow* w : changed)
        clearOnEdit(w);
    // A component changed without a window is undone in the window opened for it later.
    if (!unopened.isEmpty()) {
        // The waiting list is shared by the handler's copies; each component is taken off once, so
        // its window is watched once, when it first becomes the active code window.
        auto waiting = std::make_shared<QList<const vbproject::Component*>>(unopened);
        connect(&main_->host()->windows(), &WindowTable::activeWindowChanged, statusWatch_,
                [this, waiting, clearOnEdit] {
                    CodeWindow* w = main_->activeCodeWindow();
                    if (w && waiting->removeOne(w->component()))
                        clearOnEdit(w);
                });
    }
}

} // namespace ide

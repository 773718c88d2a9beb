/*
 * Shows one component's code in an editor under an Object and a Procedure box, and lets the
 * component's buffer read and edit that text while the window is open. CodeEditor handles typing:
 * indentation, procedure ends, indenting selections, and respelling keywords on a typed line once
 * the caret leaves it, for edits made while tracking is on. CodeWindow serves the buffer through
 * text(), replace(), beginEdit() and endEdit(), mapping between CR LF model positions and LF
 * document positions. Each edit marks the procedure list stale and restarts a 400 ms timer;
 * refreshBoxes() then rescans, and followCaret() sets the boxes to the caret's procedure.
 */
#include "ide/windows/code_window.h"

#include "ide/core/basic_syntax.h"
#include "ide/core/event_procedures.h"
#include "platform/core/ports.h"
#include "platform/core/vberror.h"
#include "shared/host/windows.h"
#include "shared/vbproject/project.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QSet>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <QVBoxLayout>

namespace ide {

namespace {
// The editor keeps LF; the model keeps CR LF (a lone CR is a line end on reading).
QString toEditorText(QString code) {
    // CR LF goes first: replacing lone CRs first would turn each CR LF into two line ends, so
    // "a\r\nb" would become "a\n\nb" instead of "a\nb".
    code.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    code.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return code;
}

// A line end inside the document: one character there, CR LF in the model.
bool isLineEnd(QChar c) {
    // toRawText() shows each block end as U+2029, and a line break within a block as U+2028;
    // either counts as two characters in the model's text.
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}
} // namespace

// ---- The editor -------------------------------------------------------------------------------

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent), highlighter_(new BasicHighlighter(document())) {
    setObjectName(QStringLiteral("txtCode"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setOptions(EditorOptions::load());
    // Remembers the line of the latest edit made while tracking is on; a notice with nothing
    // removed or added leaves it. Edits made by code turn tracking off, so their lines are never
    // respelled.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        if (tracking_ && (removed || added))
            editedBlock_ = document()->findBlock(position).blockNumber();
    });
    // Runs only when the caret changes lines. The mark is cleared before the fix because
    // fixKeywords() clears it again only when it changes something.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const int now = textCursor().blockNumber();
        if (now == caretBlock_)
            return;
        const int left = caretBlock_;
        caretBlock_ = now;
        if (left == editedBlock_) {
            editedBlock_ = -1;
            fixKeywords(left);
        }
    });
}

void CodeEditor::setOptions(const EditorOptions& options) {
    options_ = options;
    // The system's fixed-pitch font, with family and size taken from the options only when set: a
    // blank name, or a size of zero or less, keeps the system's.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!options_.fontName.isEmpty())
        font.setFamily(options_.fontName);
    if (options_.fontSize > 0)
        font.setPointSize(options_.fontSize);
    setFont(font);
    // After setFont(), so the metrics are the new font's: a space 8 pixels wide and a tab width of
    // 4 give tab stops every 32 pixels.
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * options_.tabWidth);
}

void CodeEditor::paintEvent(QPaintEvent* event) {
    // The background colouring may not have reached the lines on screen yet: they are coloured
    // first, so that no line ever shows uncoloured or in stale colours.
    if (!highlighter_->isComplete()) {
        // Walks down from the first line on screen, adding each line's height to the first line's
        // top in viewport coordinates, until a line starts below the viewport; last is the lowest
        // line whose top is still inside, so a line cut off at the bottom is coloured too.
        const QTextBlock first = firstVisibleBlock();
        QTextBlock last = first;
        const qreal height = viewport()->height();
        qreal top = blockBoundingGeometry(first).translated(contentOffset()).top();
        for (QTextBlock b = first; b.isValid() && top <= height; b = b.next()) {
            last = b;
            top += blockBoundingRect(b).height();
        }
        highlighter_->ensureHighlighted(first, last);
    }
    QPlainTextEdit::paintEvent(event);
}

void CodeEditor::fixKeywords(int blockNumber) {
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    if (!block.isValid())
        return;
    const QString text = block.text();
    QList<QPair<SyntaxSpan, QString>> fixes;
    // A line that goes on a comment above it is all comment: nothing in it is a keyword.
    for (const SyntaxSpan& span : scanLine(text, highlighter_->carryInto(block))) {
        if (span.kind != SyntaxSpan::Keyword)
            continue;
        // Only spans whose Basic spelling differs from the text are fixed; an empty spelling
        // leaves the word as it is. For example "dim" is fixed to "Dim", while "Dim" is left.
        const QString spelled = keywordSpelling(QStringView(text).mid(span.start, span.length));
        if (!spelled.isEmpty() && spelled != text.mid(span.start, span.length))
            fixes.append({span, spelled});
    }
    if (fixes.isEmpty())
        return;
    // Part of the edit that made the line, so one undo takes both back.
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    for (const auto& [span, spelled] : fixes) {
        cursor.setPosition(block.position() + span.start);
        cursor.setPosition(block.position() + span.start + span.length, QTextCursor::KeepAnchor);
        cursor.insertText(spelled);
    }
    cursor.endEditBlock();
    // The insertions above went through contentsChange while tracking was on and marked this line
    // edited again; clearing the mark keeps the line from being respelled a second time when the
    // caret next moves.
    editedBlock_ = -1;
}

void CodeEditor::pasteClipboard() {
    // Reads through the clipboard port; CR LF pairs become single line ends before
    // insertPlainText() puts the text at the caret, over any selection.
    QString text;
    try {
        text = vb::ClipboardGetText();
    } catch (const vb::VbError&) {
        vb::Beep(); // the clipboard could not be opened: nothing is pasted
        return;
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    insertPlainText(text);
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked off, so Insert and Enter on the numeric keypad pass the same tests
    // as the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Insert && mods == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_V && mods == Qt::ControlModifier)) {
        pasteClipboard();
        return;
    }
    // Return with any modifier, Shift+Return for one, is left to QPlainTextEdit.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        newLineKeepingIndent();
        return;
    }
    // Tab with no selection, or one within a single line, falls through and is typed as usual;
    // Shift+Tab always unindents, the caret's line at least.
    if ((event->key() == Qt::Key_Tab && mods == Qt::NoModifier) || event->key() == Qt::Key_Backtab) {
        QTextCursor cursor = textCursor();
        const bool lines = cursor.hasSelection() &&
                           document()->findBlock(cursor.selectionStart()) != document()->findBlock(cursor.selectionEnd());
        if (lines || event->key() == Qt::Key_Backtab) {
            indentSelectedLines(event->key() == Qt::Key_Tab);
            return;
        }
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && mods == Qt::ControlModifier) {
        goToNextProcedure(event->key() == Qt::Key_Down);
        return;
    }
    // Redo is Ctrl+Y here, as in the editors of its time (and Ctrl+Shift+Z as on this desktop).
    if (event->key() == Qt::Key_Y && mods == Qt::ControlModifier) {
        redo();
        return;
    }
    // Home goes to column 0, not to the first non-blank character; with Shift it extends the
    // selection from its anchor.
    if (event->key() == Qt::Key_Home && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        QTextCursor cursor = textCursor();
        cursor.movePosition(QTextCursor::StartOfBlock,
                            mods == Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEditor::goToNextProcedure(bool forward) {
    const int line = textCursor().blockNumber();
    int target = -1;
    for (const ProcedureEntry& p : findProcedures(toPlainText(), {})) {
        if (forward && p.line > line) {
            target = p.line;
            break;
        }
        if (!forward && p.line < line)
            target = p.line;
    }
    if (target < 0)
        return;
    setTextCursor(QTextCursor(document()->findBlockByNumber(target)));
    centerCursor();
}

void CodeEditor::newLineKeepingIndent() {
    QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    // Counts the leading blanks and tabs of the line being left: for "    x = 1" with the caret at
    // column 2, the count is 4 and the new line gets 2.
    qsizetype indent = 0;
    while (indent < line.size() && (line[indent] == QLatin1Char(' ') || line[indent] == QLatin1Char('\t')))
        ++indent;
    // Never more than what lies before the caret: Return inside the indent splits it.
    indent = options_.autoIndent ? std::min<qsizetype>(indent, cursor.positionInBlock()) : 0;
    // A new procedure's header at the end of its line gets its end, unless one follows already.
    QString end;
    // Checked only with the caret at the line's end and a header whose end is known. Blank lines
    // are skipped; if the first line with text starts with the end, in any case, nothing is added.
    // An end further down, behind other code, does not count.
    if (cursor.atBlockEnd() && !(end = procedureEnd(line)).isEmpty()) {
        for (QTextBlock next = cursor.block().next(); next.isValid(); next = next.next()) {
            const QString below = next.text().trimmed();
            if (below.isEmpty())
                continue;
            if (below.startsWith(end, Qt::CaseInsensitive))
                end.clear();
            break;
        }
    }
    // Both insertions are one edit block, so one Ctrl+Z removes the new line and the written end
    // together. After "Sub Foo" the text gets an indented empty line and then "End Sub", with the
    // caret put back on the empty line.
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("\n") + line.left(indent));
    if (!end.isEmpty()) {
        const int inside = cursor.position();
        cursor.insertText(QStringLiteral("\n") + line.left(indent) + end);
        cursor.setPosition(inside);
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void CodeEditor::indentSelectedLines(bool indent) {
    QTextCursor cursor = textCursor();
    // Also called for Shift+Tab with no selection: then the first and last blocks are both the
    // caret's line.
    QTextBlock block = document()->findBlock(cursor.selectionStart());
    QTextBlock last = document()->findBlock(cursor.selectionEnd());
    // A selection that ends at the start of a line leaves that line alone.
    if (last != block && cursor.selectionEnd() == last.position())
        last = last.previous();
    QTextCursor edit(document());
    edit.beginEditBlock();
    // The edit cursor goes to each line's start in turn, all inside one edit block, so one Ctrl+Z
    // undoes the whole indent.
    for (;; block = block.next()) {
        edit.setPosition(block.position());
        if (indent) {
            edit.insertText(QString(options_.tabWidth, QLatin1Char(' ')));
        } else {
            const QString text = block.text();
            int remove = 0;
            // A leading tab is one indent; otherwise up to tabWidth leading blanks go. With a tab
            // width of 4, "      x" loses 4 blanks and "  x" loses 2; a line with no indent is
            // left as it is.
            if (text.startsWith(QLatin1Char('\t')))
                remove = 1;
            else
                while (remove < options_.tabWidth && remove < text.size() && text[remove] == QLatin1Char(' '))
                    ++remove;
            edit.setPosition(block.position() + remove, QTextCursor::KeepAnchor);
            edit.removeSelectedText();
        }
        if (block == last)
            break;
    }
    edit.endEditBlock();
}

bool CodeEditor::canInsertFromMimeData(const QMimeData* source) const {
    // Any text on offer is accepted, so rich text dropped or pasted arrives as its plain text.
    return source->hasText();
}

void CodeEditor::insertFromMimeData(const QMimeData* source) {
    QString text = source->text();
    // Both CR LF and a lone CR become LF, as in toEditorText().
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    insertPlainText(text);
}

// ---- The window -------------------------------------------------------------------------------

CodeWindow::CodeWindow(vbproject::Component* component, QWidget* owner)
    : QWidget(owner, Qt::Window), component_(component) {
    setObjectName(QStringLiteral("CodeWindow"));
    // close() then deletes the window, so the close in componentRemoved() ends it and its
    // destructor runs.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(component->name());
    cboObject_ = new QComboBox(this);
    cboObject_->setObjectName(QStringLiteral("cboObject"));
    cboProcedure_ = new QComboBox(this);
    cboProcedure_->setObjectName(QStringLiteral("cboProcedure"));
    editor_ = new CodeEditor(this);

    auto* boxes = new QHBoxLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->addWidget(cboObject_, 1);
    boxes->addWidget(cboProcedure_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(boxes);
    layout->addWidget(editor_, 1);
    // Focusing the window focuses the editor.
    setFocusProxy(editor_);
    resize(600, 400);

    // The document takes the buffer over: from here on the component's code is this text. The
    // changes made while no window showed it (a Replace All) come in as steps to undo.
    editor_->setTrackingEdits(false);
    // Loaded with tracking off, so the loaded text marks no line for respelling, and set
    // unmodified afterwards so the load is not counted as a change.
    editor_->setPlainText(toEditorText(component->buffer().baseText()));
    editor_->setTrackingEdits(true);
    editor_->document()->setModified(false);
    // Attached only once the text is in place: from here the buffer reads and edits the code
    // through text() and replace().
    component_->buffer().attach(this);
    editor_->moveCursor(QTextCursor::Start);
    project_ = component_->project();
    project_->addListener(this);
    // Each real edit, whoever made it, tells the buffer, but only while it exists; bufferGone()
    // clears project_.
    connect(editor_->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if ((removed || added) && project_)
            component_->buffer().documentEdited();
    });
    // Procedures come and go as the user types; the boxes follow after a short pause, so typing
    // in a long module never waits for the scan.
    refreshTimer_ = new QTimer(this);
    // Single-shot and restarted by each edit, so the scan runs 400 ms after the last change: a key
    // every 100 ms puts it off until the typing stops.
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(400);
    connect(refreshTimer_, &QTimer::timeout, this, &CodeWindow::refreshBoxes);
    connect(editor_->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed || added) {
            proceduresStale_ = true;
            refreshTimer_->start();
        }
    });
    // Moves within a line leave the boxes; only a change of line looks them up.
    connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (editor_->textCursor().blockNumber() != followedLine_)
            followCaret();
    });
    refreshBoxes();

    connect(cboObject_, &QComboBox::activated, this, [this] {
        if (updating_)
            return;
        // The procedure box is refilled for the new object first; then the object's first
        // procedure in list order, its name compared in any case, is opened.
        fillProcedures();
        // The object's first procedure, if it has one; else the box waits for an event chosen.
        const QString object = cboObject_->currentText();
        for (const ProcedureEntry& p : procedures()) {
            if (p.object.compare(object, Qt::CaseInsensitive) == 0) {
                goToProcedure(object, p.procedure);
                return;
            }
        }
    });
    connect(cboProcedure_, &QComboBox::activated, this, &CodeWindow::procedureChosen);
}

CodeWindow::~CodeWindow() {
    // After bufferGone() there is nothing to leave: the listener and the buffer are left alone.
    if (project_) {
        project_->removeListener(this);
        component_->buffer().detach();
    }
}

QString CodeWindow::text() const {
    // Each separator becomes CR LF; the reserve allows one extra character per block. For "a",
    // U+2029, "b" (3 characters, 2 blocks, 5 reserved) the result is "a\r\nb".
    QString text = editor_->document()->toRawText();
    QString out;
    out.reserve(text.size() + editor_->document()->blockCount());
    for (const QChar c : text) {
        if (isLineEnd(c))
            out += QLatin1String("\r\n");
        else
            out += c;
    }
    return out;
}

int CodeWindow::editorPosition(qsizetype position) const {
    const QString raw = editor_->document()->toRawText();
    qsizetype model = 0;
    // Walks the document's characters, counting each line end as two model characters, until the
    // count reaches the position. For "ab", U+2029, "c" (model "ab\r\nc"), position 4 gives 3, the
    // "c"; position 3, between CR and LF, also gives 3. A position past the end gives the text's
    // length.
    int at = 0;
    while (model < position && at < raw.size())
        model += isLineEnd(raw[at++]) ? 2 : 1;
    return at;
}

void CodeWindow::replace(qsizetype position, qsizetype length, const QString& text) {
    // Both ends are mapped against the text as it is before the edit.
    const int from = editorPosition(position);
    const int to = editorPosition(position + length);
    // One cursor edit, inside the group's block when a group is open: one step of undo.
    editor_->setTrackingEdits(false);
    // Tracking stays off for the edit, so code's text is never respelled. Inside an open group the
    // group's cursor is used and its block left open; otherwise the edit has a block of its own.
    QTextCursor cursor = groupDepth_ > 0 ? group_ : QTextCursor(editor_->document());
    if (groupDepth_ == 0)
        cursor.beginEditBlock();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // The text arrives with CR LF line ends and goes in with LF.
    cursor.insertText(toEditorText(text));
    if (groupDepth_ == 0)
        cursor.endEditBlock();
    editor_->setTrackingEdits(true);
}

void CodeWindow::beginEdit() {
    // Groups nest: only the outermost beginEdit() opens a block, and the depth counts the calls,
    // so two begins need two ends.
    if (groupDepth_++ == 0) {
        group_ = QTextCursor(editor_->document());
        group_.beginEditBlock();
    }
}

void CodeWindow::endEdit() {
    // An endEdit() with no group open is ignored; only the call that brings the depth to zero
    // closes the block.
    if (groupDepth_ > 0 && --groupDepth_ == 0) {
        // The document tells the group's edits as its block ends: code's edits, not typing.
        editor_->setTrackingEdits(false);
        group_.endEditBlock();
        editor_->setTrackingEdits(true);
    }
}

void CodeWindow::bufferGone() {
    // With project_ null the window stops telling the buffer of edits, openEvent() refuses, and
    // the destructor neither detaches nor removes the listener.
    project_ = nullptr;
}

void CodeWindow::componentRenamed(vbproject::Component& component, const QString& oldName) {
    (void)oldName;
    // Notices come for every component of the project; only this window's own retitles it.
    if (&component == component_)
        setWindowTitle(component.name());
}

void CodeWindow::componentRemoved(vbproject::Component& component) {
    if (&component == component_)
        close();
}

void CodeWindow::controlAdded(vbproject::Control& control) {
    // Only controls on this component's designer refill the boxes.
    if (control.designer() == component_)
        refreshBoxes();
}

void CodeWindow::propertyChanged(vbproject::Control& control, const QString& name) {
    // Of the properties, only Name and Index, compared in any case, refill the boxes.
    if (control.designer() == component_ &&
        (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("Index"), Qt::CaseInsensitive) == 0))
        refreshBoxes();
}

const QList<ProcedureEntry>& CodeWindow::procedures() {
    // Found lazily: the list is rescanned from the CR LF text only after an edit or refreshBoxes()
    // marked it stale, and kept until then.
    if (proceduresStale_) {
        procedures_ = findProcedures(code(), codeObjectNames(*component_));
        proceduresStale_ = false;
    }
    return procedures_;
}

void CodeWindow::refreshBoxes() {
    // The pending timer is stopped since the work is done now; the procedures are found again
    // whether or not the list was stale.
    refreshTimer_->stop();
    proceduresStale_ = true;
    procedures();
    updating_ = true;
    // The object shown is kept across the refill when still listed, matched by text; otherwise the
    // box falls back to "(General)", its first entry, with the code's objects after it sorted in
    // any case.
    const QString object = cboObject_->currentText();
    QStringList objects{QString::fromLatin1(kGeneralObject)};
    QStringList rest = codeObjectNames(*component_);
    rest.sort(Qt::CaseInsensitive);
    objects.append(rest);
    cboObject_->clear();
    cboObject_->addItems(objects);
    const int at = cboObject_->findText(object);
    cboObject_->setCurrentIndex(at >= 0 ? at : 0);
    updating_ = false;
    fillProcedures();
    followedLine_ = -1;
    // followCaret() then picks the caret's object and procedure out of the new lists.
    followCaret();
}

void CodeWindow::fillProcedures() {
    updating_ = true;
    const QString object = cboObject_->currentText();
    const QString current = cboProcedure_->currentText();
    cboProcedure_->clear();
    if (object == QLatin1String(kGeneralObject)) {
        QStringList procedures{QString::fromLatin1(kDeclarations)};
        // A property's Get, Let and Set are one entry; a set, since a large module has thousands.
        QSet<QString> listed;
        for (const ProcedureEntry& p : this->procedures())
            if (p.object == QLatin1String(kGeneralObject) && !listed.contains(p.procedure)) {
                listed.insert(p.procedure);
                procedures.append(p.procedure);
            }
        cboProcedure_->addItems(procedures);
    } else {
        // Every event of the object; those it has a procedure for in bold.
        QFont bold = cboProcedure_->font();
        bold.setBold(true);
        for (const ObjectEvent& e : objectEvents(*component_, object, procedures())) {
            cboProcedure_->addItem(e.name);
            if (e.exists)
                cboProcedure_->setItemData(cboProcedure_->count() - 1, bold, Qt::FontRole);
        }
    }
    // The procedure shown before is kept when the new list has it; for an object whose list lacks
    // it, the object's default event is shown, and failing that the first entry.
    int at = cboProcedure_->findText(current);
    if (at < 0 && object != QLatin1String(kGeneralObject))
        at = cboProcedure_->findText(defaultEvent(*component_, object));
    cboProcedure_->setCurrentIndex(at >= 0 ? at : 0);
    updating_ = false;
}

void CodeWindow::followCaret() {
    if (updating_)
        return;
    if (proceduresStale_) {
        // Found again once the typing pauses; refreshBoxes() comes back here.
        refreshTimer_->start();
        return;
    }
    const int line = editor_->textCursor().blockNumber();
    followedLine_ = line;
    const QList<ProcedureEntry>& list = procedures();
    // A negative index, no procedure at that line, shows "(General)" and "(declarations)".
    const qsizetype at = procedureAtLine(list, line);
    const QString object = at < 0 ? QString::fromLatin1(kGeneralObject) : list[at].object;
    const QString procedure = at < 0 ? QString::fromLatin1(kDeclarations) : list[at].procedure;
    // MatchFixedString matches the whole text in any case. A new object refills the procedure box
    // before its entry is looked for; a name not found leaves that box as it is.
    const int o = cboObject_->findText(object, Qt::MatchFixedString);
    if (o >= 0 && o != cboObject_->currentIndex()) {
        updating_ = true;
        cboObject_->setCurrentIndex(o);
        updating_ = false;
        fillProcedures();
    }
    const int p = cboProcedure_->findText(procedure, Qt::MatchFixedString);
    if (p >= 0) {
        updating_ = true;
        cboProcedure_->setCurrentIndex(p);
        updating_ = false;
    }
}

void CodeWindow::procedureChosen() {
    if (updating_)
        return;
    const QString object = cboObject_->currentText();
    const QString procedure = cboProcedure_->currentText();
    // In "(General)" the choice only moves the caret; for an object it opens the event, writing
    // its stub when there is none. Focus then goes back to the editor so typing goes on there.
    if (object == QLatin1String(kGeneralObject))
        goToProcedure(object, procedure);
    else
        openEvent(object, procedure);
    editor_->setFocus();
}

void CodeWindow::putCaretOnLine(int line) {
    const QTextBlock block = editor_->document()->findBlockByNumber(line);
    // A line past the end is ignored.
    if (!block.isValid())
        return;
    editor_->setTextCursor(QTextCursor(block));
    editor_->centerCursor();
}

bool CodeWindow::openEvent(const QString& object, const QString& event) {
    // Needs the buffer: after bufferGone() nothing is written.
    if (!project_)
        return false;
    // A negative line means nothing was opened.
    const int line = openEventProcedure(*component_, object, event);
    if (line < 0)
        return false;
    // A stub just written is a new procedure: the boxes show it (in bold) at once.
    if (proceduresStale_)
        refreshBoxes();
    putCaretOnLine(line);
    followCaret();
    return true;
}

bool CodeWindow::openDefaultEvent(const QString& object) {
    // An object with no default event gives false without opening anything.
    const QString event = defaultEvent(*component_, object);
    return !event.isEmpty() && openEvent(object, event);
}

bool CodeWindow::goToProcedure(const QString& object, const QString& procedure) {
    int line = -1;
    if (object == QLatin1String(kGeneralObject) && procedure == QLatin1String(kDeclarations)) {
        line = 0;
    } else {
        // Otherwise the first entry matching both names in any case; a line no longer in the
        // document gives false.
        for (const ProcedureEntry& p : procedures()) {
            if (p.object.compare(object, Qt::CaseInsensitive) == 0 &&
                p.procedure.compare(procedure, Qt::CaseInsensitive) == 0) {
                line = p.line;
                break;
            }
        }
    }
    if (line < 0 || !editor_->document()->findBlockByNumber(line).isValid())
        return false;
    putCaretOnLine(line);
    followCaret();
    return true;
}

QString CodeWindow::code() const {
    // The same CR LF text the buffer reads.
    return text();
}

} // namespace ide

#pragma once
// A code window: one per component, titled with the component's name and owned by the main
// window. The Object and Procedure boxes above the editor follow the caret (the object and the
// procedure it is in; "(General)" and "(declarations)" above the first procedure); the Procedure
// box lists the chosen object's events, those with a procedure in bold, and choosing one goes to
// its procedure, writing its stub when it has none (event_procedures.h). The editor is
// plain text with Basic keywords, strings and comments highlighted (basic_highlighter.h: a large
// module's window shows before all its lines are coloured); Shift+Insert pastes the
// clipboard at the caret and Home goes to the start of the line, whether the keys come from the
// keyboard or from an add-in through the host. Return keeps the indentation of the line it leaves;
// Tab and Shift+Tab indent and unindent the selected lines. Tab width, auto indent and font are
// the options of Tools > Options (ide/core/options.h).
//
// The window is a view of the component's code: while it is open, its document holds the
// component's buffer (the window implements the buffer's CodeDocument), so an add-in's InsertCode
// is an edit of that document, undone with one Ctrl+Z, and the user's earlier edits stay undoable.
#include "ide/core/basic_syntax.h"
#include "ide/core/options.h"
#include "ide/windows/basic_highlighter.h"
#include "shared/vbproject/project.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QTimer;

namespace ide {

class CodeEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);
    // Colours the document; the lines on screen are coloured before they are painted.
    BasicHighlighter* highlighter() const { return highlighter_; }
    // Pastes the clipboard (through the clipboard port) at the caret, replacing the selection.
    void pasteClipboard();
    // Return: a new line with the indentation of the line it leaves (at the margin when auto
    // indent is off); after a procedure's header
    // ("Sub Name") with no end below it, its end ("End Sub") too, the caret on the line between.
    void newLineKeepingIndent();
    // Edits made by code (an add-in's insertion) are not the user's typing: their keywords are
    // left as written.
    void setTrackingEdits(bool track) { tracking_ = track; }
    // Ctrl+Down and Ctrl+Up: the caret to the next or previous procedure's header.
    void goToNextProcedure(bool forward);
    // Tab and Shift+Tab on a selection of lines: each line one indent (the tab width in blanks)
    // in or out.
    void indentSelectedLines(bool indent);
    // The options of Tools > Options that the editor honours: tab width, auto indent (Return
    // keeping the indentation), font. The editor starts with those saved last.
    void setOptions(const EditorOptions& options);
    const EditorOptions& options() const { return options_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A line the user edited gets its keywords written as Basic writes them ("dim" -> "Dim")
    // once the caret leaves it.
    void fixKeywords(int blockNumber);
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    BasicHighlighter* highlighter_;
    int caretBlock_ = 0;
    int editedBlock_ = -1;
    bool tracking_ = true;
    EditorOptions options_;
};

class CodeWindow final : public QWidget, private vbproject::CodeDocument, private vbproject::ProjectListener {
    Q_OBJECT
public:
    CodeWindow(vbproject::Component* component, QWidget* owner);
    ~CodeWindow() override;

    vbproject::Component* component() const { return component_; }
    CodeEditor* editor() const { return editor_; }
    QComboBox* objectBox() const { return cboObject_; }
    QComboBox* procedureBox() const { return cboProcedure_; }

    // The editor's text in the model's form (CR LF line ends).
    QString code() const;
    // Puts the caret on the header line of a procedure; false when there is none.
    bool goToProcedure(const QString& object, const QString& procedure);
    // Puts the caret in an object's event procedure, writing its stub when it has none (one step
    // of undo); false, and nothing written, for an object or event the component does not have.
    bool openEvent(const QString& object, const QString& event);
    // The same for the object's default event; an object with no events only opens the window.
    bool openDefaultEvent(const QString& object);

private:
    // CodeDocument: the component's buffer edits the editor's document through cursors.
    QString text() const override;
    void replace(qsizetype position, qsizetype length, const QString& text) override;
    void beginEdit() override;
    void endEdit() override;
    void bufferGone() override;
    // ProjectListener
    void componentRenamed(vbproject::Component& component, const QString& oldName) override;
    void componentRemoved(vbproject::Component& component) override;
    // A control added or renamed (an add-in building the form): the Object box follows.
    void controlAdded(vbproject::Control& control) override;
    void propertyChanged(vbproject::Control& control, const QString& name) override;
    // The editor's position of a position in the model's text.
    int editorPosition(qsizetype position) const;

    void refreshBoxes();
    void fillProcedures();
    // Shows the object and procedure the caret is in; after an edit, once the procedures were
    // found again.
    void followCaret();
    void procedureChosen();
    // The procedures of the code, found again after an edit.
    const QList<ProcedureEntry>& procedures();
    void putCaretOnLine(int line);

    vbproject::Component* component_;
    vbproject::Project* project_ = nullptr; // null once the component's buffer is gone
    QTextCursor group_;                     // the edit block of a group of buffer edits
    int groupDepth_ = 0;
    QComboBox* cboObject_ = nullptr;
    QComboBox* cboProcedure_ = nullptr;
    CodeEditor* editor_ = nullptr;
    bool updating_ = false;
    QList<ProcedureEntry> procedures_;
    bool proceduresStale_ = true;
    int followedLine_ = -1; // the caret's line the boxes show
    QTimer* refreshTimer_ = nullptr;
};

} // namespace ide

#pragma once
// A code window: one per component, titled with the component's name and owned by the main
// window. The Object and Procedure boxes above the editor jump to a procedure. The editor is
// plain text with Basic keywords, strings and comments highlighted; Shift+Insert pastes the
// clipboard at the caret and Home goes to the start of the line, whether the keys come from the
// keyboard or from an add-in through the host.
#include <QPlainTextEdit>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QWidget>

class QComboBox;

namespace vbproject {
class Component;
}

namespace ide {

class BasicHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit BasicHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat keyword_, string_, comment_;
};

class CodeEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);
    // Pastes the clipboard (through the clipboard port) at the caret, replacing the selection.
    void pasteClipboard();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

class CodeWindow final : public QWidget {
    Q_OBJECT
public:
    CodeWindow(vbproject::Component* component, QWidget* owner);

    vbproject::Component* component() const { return component_; }
    CodeEditor* editor() const { return editor_; }
    QComboBox* objectBox() const { return cboObject_; }
    QComboBox* procedureBox() const { return cboProcedure_; }

    // The editor's text in the model's form (CR LF line ends).
    QString code() const;
    bool isEdited() const;
    // Puts the editor's text into the model when it was edited.
    void syncToModel();
    // Shows the model's code again (after an add-in changed it), keeping the caret's line.
    void reloadFromModel();
    // Puts the caret on the header line of a procedure; false when there is none.
    bool goToProcedure(const QString& object, const QString& procedure);

private:
    void refreshBoxes();
    void fillProcedures();
    void followCaret();
    QStringList designerObjects() const;

    vbproject::Component* component_;
    QComboBox* cboObject_ = nullptr;
    QComboBox* cboProcedure_ = nullptr;
    CodeEditor* editor_ = nullptr;
    BasicHighlighter* highlighter_ = nullptr;
    bool updating_ = false;
};

} // namespace ide

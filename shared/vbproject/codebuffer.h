#pragma once
// A component's code, held once. It lives in a string of its own until a window shows it; then
// the window's document holds it (through CodeDocument, which the window implements) and every
// change, the user's or an add-in's, is an edit of that one text, so the window's undo history
// survives a change made by code. Changes made while no window shows it are kept as steps to
// undo, handed to the next window that shows it. The buffer knows no widgets and no Basic. Its
// text and positions are in the model's form: lines ended by CR LF.
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vbproject {

// The document that holds a buffer's text while a window shows it. Positions and text are in the
// model's form; the document converts to its own. Edits between beginEdit() and endEdit() are
// one step of the document's undo.
class CodeDocument {
public:
    virtual ~CodeDocument() = default;
    virtual QString text() const = 0;
    virtual void replace(qsizetype position, qsizetype length, const QString& text) = 0;
    virtual void beginEdit() = 0;
    virtual void endEdit() = 0;
    // The buffer is going away (its project was closed): the document keeps its text, unattached.
    virtual void bufferGone() = 0;
};

class CodeBuffer {
public:
    CodeBuffer() = default;
    ~CodeBuffer();
    CodeBuffer(const CodeBuffer&) = delete;
    CodeBuffer& operator=(const CodeBuffer&) = delete;

    QString text() const;
    // Replaces `length` characters at `position` (both clamped to the text) by `text` (its line
    // ends made CR LF) and tells the owner.
    void replace(qsizetype position, qsizetype length, const QString& text);
    void setText(const QString& text);
    // The text as read from a file: no change to tell.
    void load(const QString& text);

    // The text before the changes made while no document held it: what a document shows before
    // it takes the text over (text() when there were none).
    QString baseText() const;
    // A document takes the text over; it must already show baseText(). The changes made without a
    // document are made again in it, each one step of its undo (not told: they were told once),
    // so Undo there takes them back. Detaching keeps its text.
    void attach(CodeDocument* document);
    void detach();
    CodeDocument* document() const { return document_; }
    // The document reports an edit made in it (the user typing, undo, redo).
    void documentEdited();

    // Called after every change of the text, whoever made it.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

    // The changes made while one is alive are one step of the document's undo (without a
    // document: one step kept for the next one).
    class EditGroup {
    public:
        explicit EditGroup(CodeBuffer& buffer);
        ~EditGroup();
        EditGroup(const EditGroup&) = delete;
        EditGroup& operator=(const EditGroup&) = delete;

    private:
        CodeBuffer& buffer_;
        CodeDocument* document_;
    };

private:
    // One step made without a document: at `position`, `removed` became `inserted`. Only the part
    // that changed is kept, so a step costs what it changed, not the whole text.
    struct Step {
        qsizetype position = 0;
        QString removed;
        QString inserted;
    };
    static std::optional<Step> difference(qsizetype position, QStringView removed, QStringView inserted);
    // The open group's step is kept (a document attaching or the last group ending).
    void closeStep();

    QString text_; // while no document holds the text
    CodeDocument* document_ = nullptr;
    std::function<void()> changed_;
    bool applying_ = false; // our own edit of the document, told once by replace()
    QList<Step> steps_;     // made while no document held the text, oldest first
    int stepDepth_ = 0;     // open edit groups without a document
    bool stepOpen_ = false;
    QString stepBefore_; // the text when the open step began
};

} // namespace vbproject

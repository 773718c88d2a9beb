#pragma once
// A component's code, held once. It lives in a string of its own until a window shows it; then
// the window's document holds it (through CodeDocument, which the window implements) and every
// change, the user's or an add-in's, is an edit of that one text, so the window's undo history
// survives a change made by code. The buffer knows no widgets and no Basic. Its text and positions
// are in the model's form: lines ended by CR LF.
#include <QString>

#include <functional>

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

    // A document takes the text over; it must already show text(). Detaching keeps its text.
    void attach(CodeDocument* document);
    void detach();
    CodeDocument* document() const { return document_; }
    // The document reports an edit made in it (the user typing, undo, redo).
    void documentEdited();

    // Called after every change of the text, whoever made it.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

    // The changes made while one is alive are one step of the document's undo.
    class EditGroup {
    public:
        explicit EditGroup(CodeBuffer& buffer);
        ~EditGroup();
        EditGroup(const EditGroup&) = delete;
        EditGroup& operator=(const EditGroup&) = delete;

    private:
        CodeDocument* document_;
    };

private:
    QString text_; // while no document holds the text
    CodeDocument* document_ = nullptr;
    std::function<void()> changed_;
    bool applying_ = false; // our own edit of the document, told once by replace()
};

} // namespace vbproject

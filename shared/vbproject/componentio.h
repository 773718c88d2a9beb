#pragma once
// Reading and writing one component file: the header lines (VERSION, Object=, a class's BEGIN
// block), the designer block as a tree, the Attribute lines, then the code. Knows nothing of the
// project file.
#include "shared/vbproject/project.h"

namespace vbproject {

// A file's lines with the byte range each takes, line end included (CR LF, a lone CR or LF).
struct RawLine {
    qsizetype start = 0;
    qsizetype end = 0;     // one past its line end
    qsizetype textEnd = 0; // one past its text
};
QList<RawLine> splitLines(const QByteArray& bytes);

// Every line end made CR LF.
QString crlf(const QString& text);

// Encodes in the ANSI code page; raises vb::VbError 5 naming the first character it cannot hold.
QByteArray encodeAnsi(const QString& text, const QString& fileName);

struct ComponentIo {
    // The deepest nesting of Begin ... End and BeginProperty ... EndProperty blocks read. VB's own
    // designers never go past a few dozen levels (frames in picture boxes in frames, a font block
    // inside); 100 leaves room for any real form and keeps every walk over a tree within a small
    // stack.
    static constexpr int kMaxNesting = 100;

    // Fills `c` from a file's bytes; damage goes to `messages` under `fileName`. False when the
    // file is refused as a whole (blocks nested past kMaxNesting): `c` then holds nothing of it.
    static bool read(Component& c, const QByteArray& bytes, const QString& fileName, QList<Message>& messages);
    // The text of a changed component, every line ended by CR LF.
    static QString text(const Component& c);
    // A control and what it holds as a form file writes them (the clipboard's text of a copy).
    static QString fragment(const Control& control);
    // The controls such a text holds, made for `designer` and with every line new (written again
    // at the depth where they are put); none when the text holds no control or cannot be read.
    static std::vector<std::unique_ptr<Control>> readFragment(Designer& designer, const QString& text);
    // A new designer's tree and header, as a new form file has them.
    static void initialise(Designer& d, const QString& rootClass);
};

} // namespace vbproject

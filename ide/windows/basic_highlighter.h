#pragma once
// Basic's keywords, strings and comments coloured in a code window's document, without making a
// large window wait for it. Colouring all 20,000 lines of a large module took about 44 ms of the
// 118 ms that opening its window cost here, before anything showed. So the lines an edit touches
// are coloured as part of the edit (and the first kLinesAtOnce of a large one: the top of a window
// that opens), the lines on screen just before they are painted (the editor asks), and the rest in
// slices of about kSliceMs from the event loop, so that a key waits at most for one slice.
//
// A line's state is its block's userState: kNotColoured until it is coloured, else what it hands
// on to the next line (LineCarry). A line without a continuation hands on nothing, so an edit can
// change the look only of the lines it touches and of the continued lines right below them, and
// any line can be coloured on its own, from the continued lines right above it.
//
// The colours live in the blocks' layouts only: no edit of the text, no step of undo, no change
// the component hears of; nothing that reads the text (Find, Replace All, Go to Code, copying)
// waits for them.
#include "ide/core/basic_syntax.h"

#include <QObject>
#include <QTextBlock>
#include <QTextCharFormat>

class QTextDocument;
class QTimer;

namespace ide {

class BasicHighlighter final : public QObject {
    Q_OBJECT
public:
    explicit BasicHighlighter(QTextDocument* document);

    // Colours the lines from `first` to `last` that are not coloured yet: the lines to be painted.
    void ensureHighlighted(const QTextBlock& first, const QTextBlock& last);
    // What the lines above hand on to `block` (coloured or not).
    LineCarry carryInto(const QTextBlock& block) const;
    // Every line coloured; highlightingComplete() says when it becomes so.
    bool isComplete() const { return complete_; }

    static constexpr int kNotColoured = -1;
    static constexpr int kLinesAtOnce = 256;
    static constexpr int kSliceMs = 2;

signals:
    void highlightingComplete();

private:
    void contentsChange(int position, int removed, int added);
    void highlightSlice();
    // Colours one line; true when its colours changed (its layout must be redone).
    bool highlight(QTextBlock block, LineCarry in);
    // The layouts of the lines between the two positions are redone (once for a run of lines).
    void redoLayouts(int from, int to);

    QTextDocument* document_;
    QTimer* slice_;
    QTextCharFormat keyword_, string_, comment_;
    int next_ = 0; // every line above this one is coloured; the slices go on from here
    bool complete_ = true;
};

} // namespace ide

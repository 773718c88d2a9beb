#include "ide/windows/basic_highlighter.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVarLengthArray>

#include <algorithm>

namespace ide {

BasicHighlighter::BasicHighlighter(QTextDocument* document) : QObject(document), document_(document) {
    keyword_.setForeground(QColor(0, 0, 128));
    string_.setForeground(QColor(128, 0, 0));
    comment_.setForeground(QColor(0, 128, 0));
    slice_ = new QTimer(this);
    slice_->setSingleShot(true);
    slice_->setInterval(0);
    connect(slice_, &QTimer::timeout, this, &BasicHighlighter::highlightSlice);
    connect(document, &QTextDocument::contentsChange, this, &BasicHighlighter::contentsChange);
    if (!document->isEmpty())
        contentsChange(0, 0, document->characterCount());
}

void BasicHighlighter::contentsChange(int position, int removed, int added) {
    (void)removed; // what is gone needs no colour: the lines that hold the change now are coloured
    const QTextBlock first = document_->findBlock(position);
    if (!first.isValid())
        return;
    QTextBlock last = document_->findBlock(position + added);
    if (!last.isValid())
        last = document_->lastBlock();
    // Lines removed above the slices' place move the lines they have yet to colour up.
    const int firstNumber = first.blockNumber();
    next_ = std::min(next_, firstNumber);

    // Below the lines touched, a line is coloured again while what the line above hands on to
    // it may have changed: while that line hands on something now or did before. What a line
    // not coloured handed on is known from its text only when the text is unchanged and has no
    // continuation (it handed on nothing).
    constexpr int kUnknown = -1;
    LineCarry carry = carryInto(first);
    bool touched = true; // still among the lines the change touched
    int count = 0;
    int left = -1; // the first line left to the slices
    int dirtyFrom = -1, dirtyTo = -1;
    for (QTextBlock b = first; b.isValid(); b = b.next(), ++count) {
        const int before = b.userState();
        const int handedOn = before != kNotColoured                     ? before
                             : touched || continuesOnNextLine(b.text()) ? kUnknown
                                                                        : int(LineCarry::None);
        int hands;
        if (count < kLinesAtOnce) {
            if (highlight(b, carry)) {
                if (dirtyFrom < 0)
                    dirtyFrom = b.position();
                dirtyTo = b.position() + b.length();
            }
            carry = LineCarry(b.userState());
            hands = b.userState();
        } else {
            // Stale colours may stay on them: such a line is coloured again before it is painted.
            if (left < 0)
                left = firstNumber + count;
            b.setUserState(kNotColoured);
            hands = continuesOnNextLine(b.text()) ? kUnknown : int(LineCarry::None);
        }
        if (b == last)
            touched = false;
        if (!touched && hands == handedOn && hands != kUnknown)
            break;
    }
    if (dirtyFrom >= 0)
        redoLayouts(dirtyFrom, dirtyTo);
    if (left >= 0) {
        next_ = std::min(next_, left);
        complete_ = false;
        slice_->start();
    }
}

void BasicHighlighter::highlightSlice() {
    QElapsedTimer clock;
    clock.start();
    int number = next_;
    QTextBlock b = document_->findBlockByNumber(number);
    int dirtyFrom = -1, dirtyTo = -1;
    while (b.isValid()) {
        // The line above is coloured (every line above next_ is), so its carry is at hand.
        if (b.userState() == kNotColoured && highlight(b, carryInto(b))) {
            if (dirtyFrom < 0)
                dirtyFrom = b.position();
            dirtyTo = b.position() + b.length();
        }
        b = b.next();
        ++number;
        if (number % 32 == 0 && clock.nsecsElapsed() >= qint64(kSliceMs) * 1000000)
            break;
    }
    if (dirtyFrom >= 0)
        redoLayouts(dirtyFrom, dirtyTo);
    next_ = number;
    if (b.isValid()) {
        slice_->start();
    } else {
        complete_ = true;
        emit highlightingComplete();
    }
}

void BasicHighlighter::ensureHighlighted(const QTextBlock& first, const QTextBlock& last) {
    if (!first.isValid())
        return;
    int dirtyFrom = -1, dirtyTo = -1;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (b.userState() == kNotColoured && highlight(b, carryInto(b))) {
            if (dirtyFrom < 0)
                dirtyFrom = b.position();
            dirtyTo = b.position() + b.length();
        }
        if (b == last)
            break;
    }
    if (dirtyFrom >= 0)
        redoLayouts(dirtyFrom, dirtyTo);
}

LineCarry BasicHighlighter::carryInto(const QTextBlock& block) const {
    // Up to a line whose carry is known: a coloured one, or one without a continuation (it hands
    // on nothing); then down the continued lines between.
    QVarLengthArray<QTextBlock, 8> continued;
    LineCarry carry = LineCarry::None;
    for (QTextBlock b = block.previous(); b.isValid(); b = b.previous()) {
        if (b.userState() != kNotColoured) {
            carry = LineCarry(b.userState());
            break;
        }
        if (!continuesOnNextLine(b.text()))
            break;
        continued.append(b);
    }
    for (auto it = continued.crbegin(); it != continued.crend(); ++it)
        scanLine(it->text(), carry, &carry);
    return carry;
}

bool BasicHighlighter::highlight(QTextBlock block, LineCarry in) {
    LineCarry out = LineCarry::None;
    const QString text = block.text();
    const QList<SyntaxSpan> spans = scanLine(text, in, &out);
    block.setUserState(int(out));

    QTextLayout* layout = block.layout();
    const QList<QTextLayout::FormatRange> before = layout->formats();
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(spans.size());
    // Text that an input method is composing sits inside the line's layout: its own formats stay,
    // the colours go round it.
    const int preeditAt = layout->preeditAreaPosition();
    const int preeditLength = int(layout->preeditAreaText().size());
    if (preeditLength > 0)
        for (const QTextLayout::FormatRange& r : before)
            if (r.start >= preeditAt && r.start + r.length <= preeditAt + preeditLength)
                ranges.append(r);
    for (const SyntaxSpan& span : spans) {
        QTextLayout::FormatRange r;
        r.start = span.start;
        r.length = span.length;
        r.format = span.kind == SyntaxSpan::Keyword  ? keyword_
                   : span.kind == SyntaxSpan::String ? string_
                                                     : comment_;
        if (preeditLength > 0) {
            if (r.start >= preeditAt)
                r.start += preeditLength;
            else if (r.start + r.length >= preeditAt)
                r.length += preeditLength;
        }
        ranges.append(r);
    }
    if (ranges == before)
        return false;
    layout->setFormats(ranges);
    return true;
}

void BasicHighlighter::redoLayouts(int from, int to) {
    // Inside an edit the document merges this into the edit's own change; outside one it goes to
    // the layout alone: no contentsChange, so no listener takes colours for an edit.
    document_->markContentsDirty(from, to - from);
}

} // namespace ide

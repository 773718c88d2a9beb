/*
 * Holds a component's code either in text_ or, once attached, in a CodeDocument, and sends every
 * edit through replace(), which makes line ends CR LF and calls the change handler once. Without a
 * document, each replace outside a group, or each outermost EditGroup, is recorded by difference()
 * as the smallest changed span. baseText() undoes these spans to get the earlier text, and
 * attach() replays them in the document, one undo step each. applying_ marks the buffer's own
 * edits of the document so documentEdited() does not report them again.
 */
#include "shared/vbproject/codebuffer.h"

#include "shared/vbproject/componentio.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace vbproject {

namespace {
bool isCr(QStringView text, qsizetype at) {
    return at >= 0 && at < text.size() && text[at] == QLatin1Char('\r');
}
bool isLf(QStringView text, qsizetype at) {
    return at >= 0 && at < text.size() && text[at] == QLatin1Char('\n');
}
} // namespace

// The part of `removed` -> `inserted` (at `position`) that differs; none when nothing does. Its
// edges never fall inside a CR LF pair, which a document holds as one line end.
std::optional<CodeBuffer::Step> CodeBuffer::difference(qsizetype position, QStringView removed,
                                                       QStringView inserted) {
    const qsizetype shorter = std::min(removed.size(), inserted.size());
    qsizetype head = 0;
    while (head < shorter && removed[head] == inserted[head])
        ++head;
    if (head == removed.size() && head == inserted.size())
        return std::nullopt;
    // Both sides match up to head, so a CR just before it is on both; if either has its LF at
    // head, head moves back before the CR. For example removed "x\r" and inserted "x\r\n" give
    // head 2, moved back to 1, and the step "\r" becomes "\r\n".
    if (isCr(removed, head - 1) && (isLf(removed, head) || isLf(inserted, head)))
        --head;
    qsizetype tail = 0;
    // The suffix may not reach into the prefix, so both middle lengths stay zero or more.
    while (tail < shorter - head &&
           removed[removed.size() - 1 - tail] == inserted[inserted.size() - 1 - tail])
        ++tail;
    // Same rule at the far edge: a kept suffix starting with the LF of a pair, CR before it on
    // either side, gives that LF back to the step.
    if (tail > 0 && isLf(removed, removed.size() - tail) &&
        (isCr(removed, removed.size() - tail - 1) || isCr(inserted, inserted.size() - tail - 1)))
        --tail;
    return Step{position + head, removed.mid(head, removed.size() - head - tail).toString(),
                inserted.mid(head, inserted.size() - head - tail).toString()};
}

CodeBuffer::~CodeBuffer() {
    if (document_)
        document_->bufferGone();
}

QString CodeBuffer::text() const {
    return document_ ? document_->text() : text_;
}

void CodeBuffer::replace(qsizetype position, qsizetype length, const QString& text) {
    const qsizetype size = document_ ? document_->text().size() : text_.size();
    // Out-of-range input is clamped, not refused: with a 10-character text, replace(12, 5, s)
    // becomes an append at 10.
    position = std::clamp<qsizetype>(position, 0, size);
    length = std::clamp<qsizetype>(length, 0, size - position);
    const QString lines = crlf(text);
    if (document_) {
        // documentEdited() ignores reports while this is set; the change is told once below.
        applying_ = true;
        document_->replace(position, length, lines);
        applying_ = false;
    } else {
        if (stepDepth_ == 0) {
            if (auto step = difference(position, QStringView(text_).mid(position, length), lines))
                steps_.append(*std::move(step));
        } else if (!stepOpen_) {
            // The group's step is kept whole when it closes, from the text as it was here.
            stepBefore_ = text_;
            stepOpen_ = true;
        }
        text_.replace(position, length, lines);
    }
    if (changed_)
        changed_();
}

void CodeBuffer::setText(const QString& text) {
    replace(0, this->text().size(), text);
}

void CodeBuffer::load(const QString& text) {
    if (document_)
        detach();
    text_ = crlf(text);
    // A text read anew has nothing before it to go back to.
    steps_.clear();
    stepOpen_ = false;
    stepBefore_.clear();
}

QString CodeBuffer::baseText() const {
    if (document_)
        return document_->text();
    // An open group's changes are not in steps_ yet, so undoing starts from the text the group
    // began with.
    QString text = stepOpen_ ? stepBefore_ : text_;
    // Steps are undone newest first: text "ab" with step {1, "b", "xy"} is "axy", and putting "b"
    // for 2 characters at 1 gives "ab" back.
    for (auto it = steps_.crbegin(); it != steps_.crend(); ++it)
        text.replace(it->position, it->inserted.size(), it->removed);
    return text;
}

void CodeBuffer::attach(CodeDocument* document) {
    if (document_ == document)
        return;
    if (document_)
        detach();
    closeStep();
    document_ = document;
    text_.clear();
    // Replayed in the order made against a document that shows baseText(); applying_ keeps them
    // from being told again.
    const QList<Step> steps = std::exchange(steps_, {});
    applying_ = true;
    for (const Step& step : steps) {
        document->beginEdit();
        document->replace(step.position, step.removed.size(), step.inserted);
        document->endEdit();
    }
    applying_ = false;
}

void CodeBuffer::detach() {
    if (!document_)
        return;
    text_ = document_->text();
    document_ = nullptr;
}

void CodeBuffer::documentEdited() {
    if (!applying_ && changed_)
        changed_();
}

void CodeBuffer::closeStep() {
    if (!stepOpen_)
        return;
    stepOpen_ = false;
    if (auto step = difference(0, stepBefore_, text_))
        steps_.append(*std::move(step));
    stepBefore_.clear();
}

CodeBuffer::EditGroup::EditGroup(CodeBuffer& buffer) : buffer_(buffer), document_(buffer.document_) {
    if (document_)
        document_->beginEdit();
    else
        ++buffer_.stepDepth_;
}

CodeBuffer::EditGroup::~EditGroup() {
    if (document_) {
        document_->endEdit();
    } else if (buffer_.stepDepth_ > 0 && --buffer_.stepDepth_ == 0) {
        buffer_.closeStep();
    }
}

} // namespace vbproject

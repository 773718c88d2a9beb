#include "shared/vbproject/codebuffer.h"

#include "shared/vbproject/componentio.h"

#include <algorithm>

namespace vbproject {

CodeBuffer::~CodeBuffer() {
    if (document_)
        document_->bufferGone();
}

QString CodeBuffer::text() const {
    return document_ ? document_->text() : text_;
}

void CodeBuffer::replace(qsizetype position, qsizetype length, const QString& text) {
    const qsizetype size = document_ ? document_->text().size() : text_.size();
    position = std::clamp<qsizetype>(position, 0, size);
    length = std::clamp<qsizetype>(length, 0, size - position);
    const QString lines = crlf(text);
    if (document_) {
        applying_ = true;
        document_->replace(position, length, lines);
        applying_ = false;
    } else {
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
}

void CodeBuffer::attach(CodeDocument* document) {
    if (document_ && document_ != document)
        detach();
    document_ = document;
    text_.clear();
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

CodeBuffer::EditGroup::EditGroup(CodeBuffer& buffer) : document_(buffer.document_) {
    if (document_)
        document_->beginEdit();
}

CodeBuffer::EditGroup::~EditGroup() {
    if (document_)
        document_->endEdit();
}

} // namespace vbproject

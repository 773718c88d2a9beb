// Any bytes as a help file: the parser either refuses them with a VbError 5 or gives a file whose
// topics, contents topic, links and keyword index hang together.
#include "platform/core/helpfile.h"
#include "platform/core/vberror.h"

#include <cstdint>
#include <cstdlib>

namespace {
void require(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vb::HelpFile file;
    try {
        file = vb::HelpFile::parse(bytes, QStringLiteral("fuzz.hlp"));
    } catch (const vb::VbError& e) {
        require(e.number() == vb::errInvalidCall && !e.description().isEmpty());
        return 0;
    }
    require(!file.topics().isEmpty());
    require(file.topic(file.contentsTopic()) != nullptr);
    qsizetype keywords = 0;
    for (const vb::HelpTopic& t : file.topics()) {
        require(file.topic(t.number) == &t); // numbers are unique
        keywords += t.keywords.size();
        const QString plain = t.plainText();
        for (const vb::HelpLink& l : t.links()) {
            require(l.start >= 0 && l.length == l.label.size() && l.start + l.length <= plain.size());
            require(plain.mid(l.start, l.length) == l.label);
        }
    }
    const QList<vb::HelpKeywordHit> index = file.keywordIndex();
    require(index.size() == keywords);
    if (!index.isEmpty()) {
        require(!file.findKeyword(index.first().keyword, false).isEmpty());
        require(!file.findKeyword(index.last().keyword.left(1), true).isEmpty());
    }
    require(file.findKeyword(QString(), false).isEmpty());
    require(file.findKeyword(QString(), true).size() == keywords);
    return 0;
}

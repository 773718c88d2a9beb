// Any bytes as a catalogue source file: the parser either refuses them with a VbError 5 naming
// the file or gives blocks that keep its own rules; the duplicate check then runs over them.
#include "pendrel10/catalogue/catalogue_source.h"
#include "platform/core/vberror.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

namespace {
// Aborting makes libFuzzer record the input as a crash whenever a property fails.
void require(bool condition) {
    if (!condition)
        std::abort();
}

bool isBasicName(const QString& s) {
    // Built once for all runs; anchored, so the whole name must be a letter or underscore followed
    // by letters, digits or underscores: "_a1" passes, "1a" fails.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pendrel::catalogue;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = QStringLiteral("fuzz.cat");
    QList<Block> blocks;
    try {
        blocks = parseSource(bytes, name);
    } catch (const vb::VbError& e) {
        // A refusal must be error 5 with a description that starts with the file name.
        require(e.number() == vb::errInvalidCall && e.description().startsWith(name));
        return 0;
    }
    for (const Block& b : blocks) {
        require(b.where.startsWith(name + u':'));
        switch (b.kind) {
        case Kind::Function:
        case Kind::Constant:
        case Kind::Type:
            require(b.id >= 1 && b.id <= 2147483647 && isBasicName(b.name) && !b.lines.isEmpty());
            for (const QString& l : b.lines)
                require(!l.trimmed().isEmpty());
            break;
        case Kind::Query:
            // Query lines may include blank ones, but the last must not be blank.
            require(isBasicName(b.name) && !b.lines.isEmpty() && !b.lines.last().trimmed().isEmpty());
            break;
        case Kind::Code:
            require(!b.app.isEmpty() && !b.code.isEmpty());
            // A code block may have no lines at all; if it has any, the last is not blank.
            require(b.lines.isEmpty() || !b.lines.last().trimmed().isEmpty());
            break;
        }
    }
    try {
        // The duplicate check may refuse valid blocks; only a non-empty description is required,
        // whatever the error number.
        checkBlocks(blocks);
    } catch (const vb::VbError& e) {
        require(!e.description().isEmpty());
    }
    return 0;
}

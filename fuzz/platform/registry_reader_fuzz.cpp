// Any bytes as a registry file: the reader must neither crash nor hang, and what it writes back
// must read again to the same text.
#include "platform/core/registry.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const vb::RegistryParseResult first = vb::parseRegistryText(bytes);
    if (!first.ok)
        return first.error.isEmpty() ? (std::abort(), 0) : 0;
    const vb::RegistryParseResult second = vb::parseRegistryText(first.serialised);
    if (!second.ok || second.serialised != first.serialised)
        std::abort();
    return 0;
}

// Any bytes as a workspace file (PROJECT.vbw): the reader must neither crash nor hang, and what it
// read must read back the same from the text it writes.
#include "shared/vbproject/workspace.h"

#include "platform/core/codec.h"

#include <cstdint>
#include <cstdlib>

using namespace vbproject;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Workspace read =
        Workspace::fromText(vb::fromAnsi(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size))));
    const Workspace again = Workspace::fromText(read.toText());
    if (again.entries != read.entries || again.stacking != read.stacking || again.sections != read.sections)
        std::abort();
    return 0;
}

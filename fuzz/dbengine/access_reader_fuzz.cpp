// Any bytes as an Access file, read by the schema reader in this process (the path the child
// process takes): it either gives a schema, whose SQL rebuilding and encoding then run over it, or
// raises an engine error; it never crashes, hangs or reads outside the buffer. libmdb itself comes
// from the system, uninstrumented: a fault found in it is why the tools read Access files in a
// child process, and belongs in the corpus with a note.
//
//   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_dbengine_access
//   build-fuzz/bin/fuzz_dbengine_access -max_len=600000 -timeout=10 -close_fd_mask=3 \
//       CORPUS tests/data/access
// (-close_fd_mask=3 silences libmdb, which reports every oddity on standard error.)
//
// tests/data/access/runaway.mdb came from this target: a damaged Jet 4 file on which libmdb runs
// away with memory until it aborts.
#include "shared/dbengine/accessschema.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const dbengine::AccessSchema schema = dbengine::readAccessSchemaFromBuffer(bytes);
        const QByteArray encoded = dbengine::encodeSchema(schema);
        const dbengine::AccessSchema back = dbengine::decodeSchema(encoded, QStringLiteral("fuzz"));
        if (dbengine::encodeSchema(back) != encoded)
            std::abort();
    } catch (const dbengine::DbError&) {
    }
    return 0;
}

// Any bytes as an Access file, read by the reader program's own code in this process (what the
// reader program runs): it either gives a schema, whose wire form the callers' decoder then takes
// back whole, or raises the reader's error; it never crashes, hangs or reads outside the buffer.
// libmdb itself comes from the system, uninstrumented: a fault found in it is why the tools read
// Access files in a program of their own, and belongs in the corpus with a note.
//
//   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_dbengine_access
//   build-fuzz/bin/fuzz_dbengine_access -max_len=600000 -timeout=10 -close_fd_mask=3 CORPUS tests/data/access
// (-close_fd_mask=3 silences libmdb, which reports every oddity on standard error.)
//
// tests/data/access/runaway.mdb came from this target: a damaged Jet 4 file on which libmdb's
// property decoding ran away with memory until it aborted (the reader now decodes properties
// itself, reader/properties.cpp).
#include "shared/dbengine/accessschema.h"
#include "shared/dbengine/reader/schema.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libmdb keeps the buffer while it reads: a copy of its own, as the reader's mapped file.
    const std::vector<unsigned char> bytes(data, data + size);
    try {
        const std::string wire = accessreader::encodeSchema(accessreader::readSchema(bytes.data(), bytes.size()));
        const QByteArray encoded = QByteArray::fromStdString(wire);
        const dbengine::AccessSchema back = dbengine::decodeSchema(encoded, QStringLiteral("fuzz"));
        if (dbengine::encodeSchema(back) != encoded)
            std::abort();
    } catch (const accessreader::ReadError&) {
    }
    return 0;
}

"""Reads the export entries of a DLL's import library, as the mingw-w64 toolchain ships them: a
GNU archive holding one small COFF object per export. Pure: no other tool is run."""
import struct


def ar_members(data):
    """(name, bytes) of each member of a System V / GNU archive."""
    if data[:8] != b"!<arch>\n":
        raise ValueError("not an archive")
    pos, longnames = 8, b""
    while pos + 60 <= len(data):
        head = data[pos:pos + 60]
        name = head[:16].decode("ascii").strip()
        size = int(head[48:58].decode("ascii").strip())
        body = data[pos + 60:pos + 60 + size]
        pos += 60 + size + (size & 1)
        if name == "//":
            longnames = body
            continue
        if name in ("/", "/SYM64/"):
            continue
        if name.startswith("/") and name[1:].isdigit():
            off = int(name[1:])
            name = longnames[off:longnames.index(b"/\n", off)].decode("ascii")
        yield name.rstrip("/"), body


def coff_sections_and_symbols(obj):
    """Sections {name: raw bytes} and symbol names of one COFF object of an import library."""
    machine, nsect, _, symptr, nsyms, optsize, _ = struct.unpack_from("<HHIIIHH", obj, 0)
    if machine not in (0x14C, 0x8664):
        return {}, []
    strtab = obj[symptr + nsyms * 18:] if symptr else b""

    def name_at(raw):
        if raw[:4] == b"\0\0\0\0":
            off = struct.unpack_from("<I", raw, 4)[0]
            return strtab[off:strtab.index(b"\0", off)].decode("latin-1")
        return raw.rstrip(b"\0").decode("latin-1")

    sections = {}
    for i in range(nsect):
        sh = obj[20 + optsize + i * 40:20 + optsize + (i + 1) * 40]
        sname = sh[:8].rstrip(b"\0").decode("latin-1")
        rawsize, rawptr = struct.unpack_from("<II", sh, 16)
        sections[sname] = obj[rawptr:rawptr + rawsize] if rawptr else b""
    symbols, i = [], 0
    while i < nsyms:
        raw = obj[symptr + i * 18:symptr + (i + 1) * 18]
        symbols.append(name_at(raw[:8]))
        i += 1 + raw[17]
    return sections, symbols


def read_import_library(path, bits):
    """{export name: decorated name or None} of one DLL's import library: the export name is the
    hint/name entry the loader looks up, never the C symbol."""
    with open(path, "rb") as f:
        return exports_of_archive(f.read(), bits)


def exports_of_archive(data, bits):
    """read_import_library over the archive's bytes."""
    exports = {}
    for _, obj in ar_members(data):
        sections, symbols = coff_sections_and_symbols(obj)
        hint_name = sections.get(".idata$6")
        if not hint_name or len(hint_name) < 3:
            continue
        name = hint_name[2:].split(b"\0")[0].decode("latin-1")
        imp = [s for s in symbols if s.startswith("__imp_")]
        if not name or not imp:
            continue
        decorated = imp[0][len("__imp_"):]
        if bits == 32:
            decorated = decorated[1:] if decorated.startswith("_") else decorated
        exports.setdefault(name, decorated)
    return exports



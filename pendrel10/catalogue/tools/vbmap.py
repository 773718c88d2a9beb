"""Pure pieces of the catalogue generator: how C types, names and values become VB text.

Nothing here reads headers or libraries, so the rules can be tested on small hand-made types.

A C type is described by a small tuple tree, built by gen_api.py from the compiler's AST:
    ("void",)
    ("int", size, typedefs)        whole numbers and enums; typedefs: the names met on the way down
    ("char",)                      plain char, the element of ANSI strings
    ("wchar",)                     wchar_t / WCHAR, the element of wide strings
    ("float", size)
    ("ptr", pointee, typedefs)
    ("func",)                      a function type (only ever seen behind a pointer)
    ("record", key, kind)          kind: "struct", "union", "handle" (DECLARE_HANDLE), "opaque"
                                   (declared, never defined), "com" (an interface)
    ("array", element, count)
"""

# Words that Basic reserves, plus names that the language's statements and types own; none of
# them may name a declaration, a parameter or a member.
KEYWORDS = frozenset(w.lower() for w in """
    Access Alias And Any Append As Base Binary Boolean ByRef Byte ByVal Call Case Close Compare
    Const Currency Date Debug Declare Dim Do Double Each Else ElseIf Empty End EndIf Enum Eqv Erase
    Error Event Exit Explicit False For Friend Function Get Global GoSub GoTo If Imp Implements In
    Input Integer Is Len Let Lib Like Line Local Lock Long LongLong LongPtr Loop LSet Me Mod Name New
    Next Not Nothing Null Object On Open Option Optional Or Output ParamArray Preserve Print Private
    Property PtrSafe Public Put Random Read ReDim Rem Resume Return RSet Seek Select Set Shared
    Single Spc Static Step Stop String Sub Tab Text Then To True Type TypeOf Unlock Until Variant
    Wend While Width With Write Xor Decimal AddressOf Attribute Kill Load Unload Time Date
""".split())

# Typedefs that are as wide as a pointer: LongPtr in 64-bit hosts, not LongLong.
POINTER_SIZED = frozenset("""
    INT_PTR UINT_PTR LONG_PTR ULONG_PTR DWORD_PTR SIZE_T SSIZE_T WPARAM LPARAM LRESULT HANDLE_PTR
    SHANDLE_PTR KAFFINITY size_t ssize_t ptrdiff_t intptr_t uintptr_t __int3264 GLOBALHANDLE
""".split())

# Structures that Basic code has always known by another name (Point is a method of forms).
TYPE_RENAMES = {"POINT": "POINTAPI"}


class Skip(Exception):
    """A declaration that Basic cannot express; the message is the report's reason."""


def is_keyword(name):
    return name.lower() in KEYWORDS


def basic_name(name, fallback):
    """A C parameter or member name as a Basic name: leading underscores go, keywords get an x."""
    n = name.lstrip("_")
    if not n or not (n[0].isascii() and n[0].isalpha()) or not all(
            c.isascii() and (c.isalnum() or c == "_") for c in n):
        n = fallback
    if is_keyword(n):
        n = "x" + n
    return n


def unique_names(names):
    """Makes names unique without regard to case, as Basic compares them."""
    seen, out = set(), []
    for n in names:
        m, i = n, 2
        while m.lower() in seen:
            m = "%s%d" % (n, i)
            i += 1
        seen.add(m.lower())
        out.append(m)
    return out


class Target:
    """The 32-bit form or the 64-bit (PtrSafe) one."""

    def __init__(self, bits):
        self.bits = bits
        self.ptr = "Long" if bits == 32 else "LongPtr"
        self.ptr_size = 4 if bits == 32 else 8
        self.max_align = 4 if bits == 32 else 8


def scalar(t, target):
    """The Basic type of a value held by value (parameter, result, member), or None when the
    type is not a plain scalar (pointer, record, array)."""
    k = t[0]
    if k == "char":
        return "Byte"
    if k == "wchar":
        return "Integer"
    if k == "int":
        size, typedefs = t[1], t[2]
        if size == 1:
            return "Byte"
        if size == 2:
            return "Integer"
        if size == 4:
            return "Long"
        if size == 8:
            if target.bits == 32:
                raise Skip("64-bit integer")
            return "LongPtr" if POINTER_SIZED.intersection(typedefs) else "LongLong"
        raise Skip("integer of %d bytes" % size)
    if k == "float":
        if t[1] == 4:
            return "Single"
        if t[1] == 8:
            return "Double"
        raise Skip("long double")
    return None


def parameter(t, target, type_name):
    """(ByVal?, Basic type) of a parameter. type_name(record key) gives the list name of an
    accepted structure or None."""
    s = scalar(t, target)
    if s is not None:
        return True, s
    k = t[0]
    if k == "record":
        if t[2] in ("handle", "opaque"):
            raise Skip("structure by value")
        raise Skip("union by value" if t[2] == "union" else "structure by value")
    if k == "array":  # a parameter array is a pointer to its first element
        t = ("ptr", t[1], ())
        k = "ptr"
    if k != "ptr":
        raise Skip("unknown type")
    p = t[1]
    pk = p[0]
    if pk == "func":
        raise Skip("callback")
    if pk == "char":
        return True, "String"
    if pk == "wchar":
        raise Skip("wide string")
    if pk == "void":
        return True, target.ptr
    if pk == "record":
        kind = p[2]
        if kind in ("handle", "opaque"):
            return True, target.ptr
        if kind == "com":
            raise Skip("COM interface")
        name = type_name(p[1]) if kind == "struct" else None
        # A union, or a structure Basic cannot lay out, is still passed by reference: the
        # caller gives any variable of the right size.
        return False, name if name is not None else "Any"
    if pk == "ptr":
        q = p[1]
        if q[0] == "record" and q[2] == "com":
            raise Skip("COM interface")
        if q[0] == "func":
            raise Skip("callback")
        return False, target.ptr
    if pk == "array":
        raise Skip("pointer to array")
    s = scalar(p, target)
    if s is None:
        raise Skip("unknown type")
    return False, s


def result(t, target):
    """The Basic type of a function's result, or None for a Sub."""
    k = t[0]
    if k == "void":
        return None
    s = scalar(t, target)
    if s is not None:
        return s
    if k == "ptr":
        if t[1][0] == "record" and t[1][2] == "com":
            raise Skip("COM interface")
        return target.ptr  # a returned string or structure is an address to Basic
    if k == "record":
        raise Skip("structure by value")
    raise Skip("unknown type")


def member(t, target, type_name, type_layout):
    """(Basic declaration suffix, size, alignment) of a structure member: suffix is what follows
    the member's name, e.g. " As Long", "(0 To 15) As Byte", " As String * 260".
    type_layout(record key) gives (size, alignment) of an accepted structure under Basic packing."""
    s = scalar(t, target)
    if s is not None:
        size = {"Byte": 1, "Integer": 2, "Long": 4, "Single": 4, "Double": 8, "LongLong": 8,
                "LongPtr": 8}[s]
        return " As " + s, size, min(size, target.max_align)
    k = t[0]
    if k == "ptr":
        return " As " + target.ptr, target.ptr_size, target.ptr_size
    if k == "record":
        kind = t[2]
        if kind == "union":
            raise Skip("union")
        if kind == "com":
            raise Skip("COM interface")
        name = type_name(t[1])
        if name is None:
            raise Skip("structure not in the list")
        size, align = type_layout(t[1])
        return " As " + name, size, align
    if k == "array":
        elem, count = t[1], t[2]
        while elem[0] == "array":  # C arrays of arrays are contiguous: one flat Basic array
            count *= elem[2]
            elem = elem[1]
        if count < 1:
            raise Skip("empty array")
        if elem[0] == "char":
            return " As String * %d" % count, count, 1
        # A WCHAR array inside a structure is kept as Integers: the same bytes, and Basic has
        # no fixed-length wide string. (Wide twins of ANSI structures are left out by name.)
        suffix, size, align = member(elem, target, type_name, type_layout)
        return "(0 To %d)%s" % (count - 1, suffix), size * count, align
    raise Skip("unknown type")


def layout(members, max_align):
    """Offsets and total size of members given as (size, alignment) under Basic packing."""
    offsets, off, struct_align = [], 0, 1
    for size, align in members:
        align = min(align, max_align)
        off = (off + align - 1) // align * align
        offsets.append(off)
        off += size
        struct_align = max(struct_align, align)
    total = (off + struct_align - 1) // struct_align * struct_align
    return offsets, total, struct_align


def constant_text(value, hex_written):
    """A 32-bit constant as a Basic literal, or None when it does not fit 32 bits. Hexadecimal
    when the header wrote it so (or when only hex can hold it in a Long); &H8000 to &HFFFF take
    the & suffix, else Basic reads them as negative Integers."""
    if not -0x80000000 <= value <= 0xFFFFFFFF:
        return None
    if value > 0x7FFFFFFF and not hex_written:
        value -= 0x100000000  # the same 32 bits, as a Long holds them
    if value == -0x80000000 or (hex_written and value < 0):
        # Basic reads 2147483648 as a Double, so the lowest Long is only written in hex; a
        # negative value the header wrote in hex keeps its bit pattern.
        value += 0x100000000
        hex_written = True
    if value > 0x7FFFFFFF or hex_written:
        text = "&H%X" % value
        if 0x8000 <= value <= 0xFFFF:
            text += "&"
        return text
    return str(value)


def declaration(name, dll, entry, params, ret, target):
    """The Declare statement as pieces: the head, then the parameter list in lines of moderate
    length, each continuation beginning with a blank, so that the pieces joined make one line."""
    head = "Declare %s%s %s Lib \"%s\"" % ("PtrSafe " if target.bits == 64 else "",
                                            "Sub" if ret is None else "Function", name, dll)
    if entry != name:
        head += " Alias \"%s\"" % entry
    tail = ")" + ("" if ret is None else " As " + ret)
    if not params:
        return [head + " (" + tail]
    items = ["%s%s As %s" % ("ByVal " if byval else "", pname, ptype) for pname, byval, ptype in params]
    pieces, line = [head], " ("
    for i, item in enumerate(items):
        text = item + ("," if i + 1 < len(items) else tail)
        if len(line) + len(text) > 96 and line.strip() not in ("(", ""):
            pieces.append(line)
            line = " "
        line += text if line.endswith("(") or line == " " else " " + text
    pieces.append(line)
    if len(pieces) == 2 and len(pieces[0]) + len(pieces[1]) <= 100:
        return [pieces[0] + pieces[1]]
    return pieces

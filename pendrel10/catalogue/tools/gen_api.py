#!/usr/bin/python3
"""Generates the API lists of the catalogue (api_*.cat, api64_*.cat) from the public mingw-w64
headers and import libraries. See README.md beside this file for what to install and how to run.

Prototypes, structure layouts and constant values come from clang (through libclang) over one
translation unit; which DLL exports a function, under which entry name and with which stdcall
byte count comes from the import libraries' own members. Anything Basic cannot express is left
out and counted in the report.
"""
import argparse
import collections
import os
import re
import sys

import clang.cindex as ci

import vbmap
from implib import read_import_library
from vbmap import Skip

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = os.path.dirname(HERE)

DLLS = ["kernel32", "user32", "gdi32", "advapi32", "shell32", "comdlg32", "winmm", "version",
        "comctl32", "ole32"]  # also the order of preference when two of them export a name

HEADERS = ["windows.h", "commctrl.h", "commdlg.h", "shellapi.h", "shlobj.h", "mmsystem.h",
           "winver.h", "objbase.h", "ole2.h", "tlhelp32.h", "psapi.h", "ddeml.h", "dde.h", "aclapi.h",
           "sddl.h", "wincred.h", "lzexpand.h", "ntsecapi.h", "winefs.h", "winsafer.h"]

# A name exported by two of the DLLs is listed with the DLL its documentation names; the others
# found in both (kernel32 and version, shell32 and ole32) are documented in the first of DLLS.
DOCUMENTED_DLL = {"CreateProcessAsUserA": "advapi32", "CreateProcessAsUserW": "advapi32",
                  "OpenThreadToken": "advapi32", "SetThreadToken": "advapi32"}

TRIPLES = {32: "i686-w64-mingw32", 64: "x86_64-w64-mingw32"}


# ---- The compiler's view of the headers ------------------------------------------------------

def parse(text, bits, index, detailed=False):
    args = ["-x", "c", "-target", TRIPLES[bits], "-nostdinc", "-isystem", clang_resource_include(),
            "-isystem", "/usr/%s/include" % TRIPLES[bits], "-ferror-limit=0", "-w",
            "-D_WIN32_WINNT=0x0A00", "-DWINVER=0x0A00", "-D_WIN32_IE=0x0A00", "-DNTDDI_VERSION=0x0A000000"]
    opts = ci.TranslationUnit.PARSE_DETAILED_PROCESSING_RECORD if detailed else 0
    return index.parse("probe.c", args=args, unsaved_files=[("probe.c", text)], options=opts)


def clang_resource_include():
    for root in ("/usr/lib/llvm-14/lib/clang",):
        for v in sorted(os.listdir(root)):
            return os.path.join(root, v, "include")
    raise SystemExit("clang's own headers are missing")


def in_headers(cursor, bits):
    f = cursor.location.file
    return f is not None and f.name.startswith("/usr/%s/include/" % TRIPLES[bits])


class Model:
    """Records, typedefs, functions, macros and enum constants of the headers."""

    def __init__(self, tu, bits):
        self.bits = bits
        self.records = collections.OrderedDict()  # key -> definition cursor
        self.direct_typedefs = collections.defaultdict(list)  # key -> typedef names naming it
        self.alias_typedefs = {}  # typedef name -> record key, for every typedef of a record
        self.functions = collections.OrderedDict()
        self.macros = collections.OrderedDict()  # name -> hex written
        self.enum_constants = collections.OrderedDict()  # name -> (value, hex written)
        for c in tu.cursor.get_children():
            if not in_headers(c, bits):
                continue
            k = c.kind
            if k in (ci.CursorKind.STRUCT_DECL, ci.CursorKind.UNION_DECL):
                self.walk_record(c)
            elif k == ci.CursorKind.TYPEDEF_DECL:
                self.typedef(c)
            elif k == ci.CursorKind.FUNCTION_DECL:
                self.functions.setdefault(c.spelling, c)
            elif k == ci.CursorKind.ENUM_DECL:
                for e in c.get_children():
                    if e.kind == ci.CursorKind.ENUM_CONSTANT_DECL:
                        self.enum_constants.setdefault(e.spelling, (e.enum_value, hex_in(e)))
            elif k == ci.CursorKind.MACRO_DEFINITION:
                toks = list(c.get_tokens())
                if len(toks) < 2:
                    continue
                function_like = toks[1].spelling == "(" and \
                    toks[1].extent.start.offset == toks[0].extent.end.offset
                if not function_like:
                    self.macros.setdefault(c.spelling, any(is_hex(t.spelling) for t in toks[1:]))

    def walk_record(self, c):
        d = c.get_definition()
        if d is not None and d == c:
            self.records.setdefault(record_key(c), c)
        for ch in c.get_children():
            if ch.kind in (ci.CursorKind.STRUCT_DECL, ci.CursorKind.UNION_DECL):
                self.walk_record(ch)
            elif ch.kind == ci.CursorKind.ENUM_DECL:
                for e in ch.get_children():
                    if e.kind == ci.CursorKind.ENUM_CONSTANT_DECL:
                        self.enum_constants.setdefault(e.spelling, (e.enum_value, hex_in(e)))

    def typedef(self, c):
        under = c.underlying_typedef_type
        t = under
        if t.kind == ci.TypeKind.ELABORATED:
            t = t.get_named_type()
        if t.kind == ci.TypeKind.RECORD:
            self.direct_typedefs[record_key(t.get_declaration())].append(c.spelling)
            self.alias_typedefs[c.spelling] = record_key(t.get_declaration())
            for ch in c.get_children():  # typedef struct { ... } NAME;
                if ch.kind in (ci.CursorKind.STRUCT_DECL, ci.CursorKind.UNION_DECL):
                    self.walk_record(ch)
        else:
            canon = under.get_canonical()
            if canon.kind == ci.TypeKind.RECORD:
                self.alias_typedefs[c.spelling] = record_key(canon.get_declaration())


def is_hex(s):
    return re.match(r"^0[xX][0-9A-Fa-f]", s) is not None


def hex_in(cursor):
    return any(is_hex(t.spelling) for t in cursor.get_tokens())


def record_key(decl):
    d = decl.get_definition() or decl
    return d.get_usr() or ("%s:%d" % (d.location.file, d.location.offset))


INT_KINDS = {ci.TypeKind.SCHAR, ci.TypeKind.UCHAR, ci.TypeKind.SHORT, ci.TypeKind.USHORT,
             ci.TypeKind.INT, ci.TypeKind.UINT, ci.TypeKind.LONG, ci.TypeKind.ULONG,
             ci.TypeKind.LONGLONG, ci.TypeKind.ULONGLONG, ci.TypeKind.BOOL, ci.TypeKind.ENUM,
             ci.TypeKind.CHAR16, ci.TypeKind.CHAR32}


def describe(t, typedefs=()):
    """The compiler's type as vbmap's tuple tree."""
    k = t.kind
    if k == ci.TypeKind.TYPEDEF:
        name = t.get_declaration().spelling
        if name in ("wchar_t", "WCHAR"):
            return ("wchar",)
        return describe(t.get_declaration().underlying_typedef_type, typedefs + (name,))
    if k == ci.TypeKind.ELABORATED:
        return describe(t.get_named_type(), typedefs)
    if k == ci.TypeKind.VOID:
        return ("void",)
    if k in (ci.TypeKind.CHAR_S, ci.TypeKind.CHAR_U):
        return ("char",)
    if k == ci.TypeKind.WCHAR:
        return ("wchar",)
    if k in INT_KINDS:
        return ("int", t.get_size(), typedefs)
    if k in (ci.TypeKind.FLOAT, ci.TypeKind.DOUBLE, ci.TypeKind.LONGDOUBLE):
        return ("float", t.get_size())
    if k == ci.TypeKind.POINTER:
        return ("ptr", describe(t.get_pointee()), typedefs)
    if k == ci.TypeKind.CONSTANTARRAY:
        return ("array", describe(t.element_type), t.element_count)
    if k == ci.TypeKind.INCOMPLETEARRAY:
        return ("array", describe(t.element_type), 0)
    if k in (ci.TypeKind.FUNCTIONPROTO, ci.TypeKind.FUNCTIONNOPROTO):
        return ("func",)
    if k == ci.TypeKind.RECORD:
        decl = t.get_declaration()
        d = decl.get_definition()
        if d is None:
            return ("record", record_key(decl), "opaque")
        name = d.spelling
        if name.endswith("__"):
            return ("record", record_key(d), "handle")
        if any(f.spelling == "lpVtbl" for f in d.type.get_fields()) or name.endswith("Vtbl"):
            return ("record", record_key(d), "com")
        if d.kind == ci.CursorKind.UNION_DECL:
            return ("record", record_key(d), "union")
        return ("record", record_key(d), "struct")
    canon = t.get_canonical()
    if canon.kind != k:
        return describe(canon, typedefs)
    return ("unknown", k.name)


# ---- Structures ------------------------------------------------------------------------------

class Structures:
    def __init__(self, model, target, report):
        self.m, self.target, self.report = model, target, report
        self.names = {}  # key -> list name, for every record with a usable name
        self.accepted = {}  # key -> (members, size, align) or None
        self.reasons = {}
        taken = {}
        for key, c in model.records.items():
            name = self.choose_name(key, c)
            if name is None:
                continue
            if name.lower() in taken:
                continue
            taken[name.lower()] = key
            self.names[key] = name

    def choose_name(self, key, c):
        direct = self.m.direct_typedefs.get(key, [])
        if direct:
            name = direct[0]
        elif c.spelling and not c.is_anonymous():
            name = c.spelling.lstrip("_")  # struct _FOO with only pointer typedefs: FOO
        else:
            return None
        # The ANSI twin is listed under the neutral name, which the headers give either as a
        # typedef or as a macro over the A/W pair.
        neutral = name[:-1]
        if name.endswith("A") and (self.m.alias_typedefs.get(neutral) == key or (
                neutral + "W" in self.m.alias_typedefs and neutral not in self.m.alias_typedefs)):
            name = neutral
        elif name.endswith("W") and name[:-1] + "A" in self.m.alias_typedefs:
            self.count_out("wide variant")
            return None
        name = vbmap.TYPE_RENAMES.get(name, name)
        if not name or name.startswith("_") or vbmap.is_keyword(name):
            self.count_out("name not usable in Basic")
            return None
        return name

    def count_out(self, reason):
        self.report["types left out: " + reason] += 1

    def name_of(self, key):
        return self.names.get(key) if self.accept(key) else None

    def layout_of(self, key):
        _, size, align = self.accepted[key]
        return size, align

    def accept(self, key):
        if key in self.accepted:
            return self.accepted[key] is not None
        if key not in self.names or key not in self.m.records:
            return False
        self.accepted[key] = None  # a structure that holds itself is not accepted
        c = self.m.records[key]
        try:
            self.accepted[key] = self.build(c)
        except Skip as e:
            self.reasons[key] = str(e)
        return self.accepted[key] is not None

    def build(self, c):
        t = c.type
        if c.kind == ci.CursorKind.UNION_DECL:
            raise Skip("union")
        d = describe(t)
        if d[2] in ("com", "handle"):
            raise Skip("COM interface" if d[2] == "com" else "handle structure")
        fields = list(t.get_fields())
        if not fields:
            raise Skip("no members")
        members, sizes, offsets = [], [], []
        names = vbmap.unique_names([vbmap.basic_name(f.spelling, "Member%d" % (i + 1))
                                    for i, f in enumerate(fields)])
        for f, name in zip(fields, names):
            if f.is_bitfield():
                raise Skip("bitfield")
            if f.is_anonymous() or not f.spelling:
                raise Skip("union")
            suffix, size, align = vbmap.member(describe(f.type), self.target, self.name_of,
                                               self.layout_of)
            members.append("    " + name + suffix)
            sizes.append((size, align))
            offsets.append(f.get_field_offsetof() // 8)
        vb_offsets, total, align = vbmap.layout(sizes, self.target.max_align)
        if vb_offsets != offsets or total != t.get_size():
            raise Skip("packing differs from Basic's")
        return members, total, align


# ---- Functions -------------------------------------------------------------------------------

def stack_bytes(c):
    n = 0
    for a in c.get_arguments():
        t = a.type.get_canonical()
        size = 4 if t.kind in (ci.TypeKind.CONSTANTARRAY, ci.TypeKind.INCOMPLETEARRAY) else t.get_size()
        n += (size + 3) // 4 * 4
    return n


def build_functions(model, exports, structs, target, report):
    declared = set(model.functions)
    owner = {}
    for dll in DLLS:
        for name, decorated in exports[dll].items():
            if name in owner:
                report["functions: exported by two of the DLLs, kept with one"] += 1
                if DOCUMENTED_DLL.get(name) != dll:
                    continue
            owner[name] = (dll, decorated)
    out = {}
    for entry in sorted(owner):
        dll, decorated = owner[entry]
        c = model.functions.get(entry)
        if c is None:
            report["functions left out: no prototype in the headers"] += 1
            continue
        reason = None
        name = entry
        if entry.endswith("W") and (entry[:-1] + "A" in declared or entry[:-1] + "A" in exports[dll]):
            reason = "wide variant"
        elif entry.endswith("A") and entry[:-1] + "W" in declared and entry[:-1] not in declared:
            name = entry[:-1]
        name = name.lstrip("_")
        if reason is None and (not name or vbmap.is_keyword(name)):
            reason = "name not usable in Basic"
        try:
            if reason:
                raise Skip(reason)
            if c.type.kind == ci.TypeKind.FUNCTIONNOPROTO:
                raise Skip("no prototype")
            if c.type.is_function_variadic():
                raise Skip("variable arguments")
            if target.bits == 32:
                m = re.match(r"^(.*)@(\d+)$", decorated or "")
                if not m:
                    raise Skip("not stdcall")
                if int(m.group(2)) != stack_bytes(c):
                    raise Skip("stdcall byte count differs from the prototype")
                report["functions: stdcall byte count equal to the prototype's"] += 1
            args = list(c.get_arguments())
            pnames = vbmap.unique_names([vbmap.basic_name(a.spelling, "p%d" % (i + 1))
                                         for i, a in enumerate(args)])
            params = []
            for a, pname in zip(args, pnames):
                byval, vbtype = vbmap.parameter(describe(a.type), target, structs.name_of)
                params.append((pname, byval, vbtype))
            ret = vbmap.result(describe(c.result_type), target)
        except Skip as e:
            report["functions left out: %s" % e] += 1
            continue
        if name.lower() in out:
            report["functions left out: same name as another"] += 1
            continue
        out[name.lower()] = (name, vbmap.declaration(name, dll, entry, params, ret, target))
    return {name: pieces for name, pieces in out.values()}


# ---- Constants -------------------------------------------------------------------------------

def build_constants(model, index, bits, report):
    names = [n for n in model.macros if not n.startswith("_")]
    lines = ["#include <%s>" % h for h in HEADERS]
    first = len(lines) + 1
    for i, n in enumerate(names):
        # One line per probe, so that an error names the probe: the value as a 64-bit whole
        # number, refused when the macro is floating point (a cast would quietly truncate it).
        lines.append("enum { vbc__%d = (long long)(%s) }; typedef char vbf__%d"
                     "[__builtin_classify_type(%s) == 8 ? -1 : 1];" % (i, n, i, n))
    tu = parse("\n".join(lines) + "\n", bits, index)
    bad = set()
    for d in tu.diagnostics:
        if d.severity >= ci.Diagnostic.Error and d.location.file and d.location.file.name == "probe.c":
            bad.add(d.location.line - first)
    values = {}
    for c in tu.cursor.get_children():
        if c.kind == ci.CursorKind.ENUM_DECL and c.location.file and c.location.file.name == "probe.c":
            for e in c.get_children():
                if e.spelling.startswith("vbc__"):
                    values[int(e.spelling[5:])] = e.enum_value
    out, seen = {}, set()
    candidates = []
    for i, n in enumerate(names):
        if i in bad or i not in values:
            report["constants left out: not an integer constant"] += 1
            continue
        candidates.append((n, values[i], model.macros[n]))
    for n, (v, hexw) in model.enum_constants.items():
        if n in model.macros:
            continue
        if n.startswith("_"):
            report["constants left out: name not usable in Basic"] += 1
            continue
        candidates.append((n, v, hexw))
    for n, v, hexw in sorted(candidates):
        if vbmap.is_keyword(n):
            report["constants left out: name not usable in Basic"] += 1
            continue
        text = vbmap.constant_text(v, hexw)
        if text is None:
            report["constants left out: does not fit 32 bits"] += 1
            continue
        if n.lower() in seen:
            report["constants left out: same name as another"] += 1
            continue
        seen.add(n.lower())
        out[n] = [text]
    report["constants left out: name not usable in Basic"] += sum(
        1 for n in model.macros if n.startswith("_"))
    return out


# ---- IDs and output --------------------------------------------------------------------------

def existing_ids(directive):
    """name -> ID of every entry of this kind in the catalogue's sources, so that a name keeps its
    ID from one run to the next (the window's queries look entries up by ID)."""
    ids = {}
    pat = re.compile(r"^%s (\d+) (\S+)\s*$" % re.escape(directive))
    for f in sorted(os.listdir(CATALOGUE)):
        if f.endswith(".cat"):
            with open(os.path.join(CATALOGUE, f), encoding="utf-8") as fh:
                for line in fh:
                    m = pat.match(line)
                    if m:
                        ids.setdefault(m.group(2), int(m.group(1)))
    return ids


def assign_ids(names, old):
    ids = {n: old[n] for n in names if n in old}
    nxt = max(old.values(), default=0) + 1
    for n in sorted(names, key=lambda s: (s.lower(), s)):
        if n not in ids:
            ids[n] = nxt
            nxt += 1
    return ids


def write_cat(path, directive, title, entries, old):
    ids = assign_ids(entries, old)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("; %s\n; Generated by tools/gen_api.py from the mingw-w64 headers and import "
                "libraries; do not edit.\n" % title)
        for n in sorted(entries, key=lambda s: ids[s]):
            f.write("\n%s %d %s\n" % (directive, ids[n], n))
            for line in entries[n]:
                if line[:1] in (";", "@", "\\"):
                    line = "\\" + line
                f.write(line + "\n")


def write_exports(bits, exports):
    folder = os.path.join(HERE, "exports", "%d" % bits)
    os.makedirs(folder, exist_ok=True)
    for dll in DLLS:
        with open(os.path.join(folder, dll + ".txt"), "w", encoding="utf-8", newline="\n") as f:
            for name in sorted(exports[dll]):
                f.write(name + "\n")


def generate(bits, index, report):
    target = vbmap.Target(bits)
    libdir = "/usr/%s/lib" % TRIPLES[bits]
    exports = {dll: read_import_library(os.path.join(libdir, "lib%s.a" % dll), bits) for dll in DLLS}
    write_exports(bits, exports)
    tu = parse("".join("#include <%s>\n" % h for h in HEADERS), bits, index, detailed=True)
    errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        raise SystemExit("the headers do not compile: %s" % errors[0])
    model = Model(tu, bits)
    structs = Structures(model, target, report)
    for key in structs.names:
        structs.accept(key)
    for key, reason in structs.reasons.items():
        report["types left out: %s" % reason] += 1
    types = {structs.names[k]: v[0] for k, v in structs.accepted.items() if v is not None}
    functions = build_functions(model, exports, structs, target, report)
    constants = build_constants(model, index, bits, report)
    report["functions written"] = len(functions)
    report["constants written"] = len(constants)
    report["types written"] = len(types)
    suffix = "" if bits == 32 else "64"
    label = "32-bit" if bits == 32 else "64-bit (PtrSafe)"
    for kind, entries in (("function", functions), ("constant", constants), ("type", types)):
        directive = "@%s%s" % (kind, suffix)
        write_cat(os.path.join(CATALOGUE, "api%s_%ss.cat" % (suffix, kind)), directive,
                  "API %ss, %s." % (kind, label), entries, existing_ids(directive))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--libclang", default="/usr/lib/llvm-14/lib/libclang.so.1")
    opts = ap.parse_args()
    ci.Config.set_library_file(opts.libclang)
    index = ci.Index.create()
    text = []
    for bits in (32, 64):
        report = collections.Counter()
        generate(bits, index, report)
        text.append("%d-bit lists" % bits)
        for k in sorted(report):
            text.append("    %-66s %6d" % (k, report[k]))
    with open(os.path.join(HERE, "report.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(text) + "\n")
    print("\n".join(text))


if __name__ == "__main__":
    sys.exit(main())

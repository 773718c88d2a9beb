#!/bin/sh
# The installed tree: `cmake --install` into a fresh prefix, then the tree is moved, and its
# programs still find everything they need relative to themselves (the sample, the catalogue, the
# windows libraries); the desktop entries, MIME package, icons, metainfo and man pages are in
# place and valid; nothing installed names the build tree.
#   install_test.sh BUILD_DIR
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vbsuite-install.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
}
# A path with a blank, and not the one installed into.
mv "$work/first" "$work/moved prefix"
p="$work/moved prefix"

for f in bin/vbide bin/vbregsvr bin/scriv1 bin/sorrelbin bin/pendrel10 bin/tallowick32 bin/fern32 \
         lib/vbsuite/vbide_gui.so lib/vbsuite/scriv1_gui.so lib/vbsuite/sorrelbin_gui.so \
         lib/vbsuite/tallowick32_gui.so lib/vbsuite/fern32_gui.so lib/vbsuite/pendrel10.so \
         share/vbsuite/pendrel10.dat share/vbsuite/pendrel10.hlp share/vbsuite/SCRIV1.HLP share/vbsuite/vbide.hlp \
         share/vbsuite/samples/Sample/Sample.vbp share/vbsuite/samples/Sample/modUtil.bas \
         share/applications/vbide.desktop share/applications/sorrelbin.desktop \
         share/mime/packages/vbsuite.xml share/metainfo/vbide.metainfo.xml \
         share/icons/hicolor/scalable/apps/vbide.svg share/icons/hicolor/scalable/apps/sorrelbin.svg \
         share/doc/vbsuite/copyright share/doc/vbsuite/changelog.gz; do
    [ -f "$p/$f" ] || fail "not installed: $f"
done
[ -e "$p/bin/pendrel10.dat" ] && fail "data installed among the programs"

# Nothing installed names the build tree: no RPATH into it, no text file naming it.
for f in "$p"/bin/* "$p"/lib/vbsuite/*; do
    if readelf -d "$f" 2>/dev/null | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "$(basename "$f") has an RPATH into the build tree"
    fi
done
grep -rlF -I "$build" "$p/share" >"$work/named" 2>/dev/null
[ -s "$work/named" ] && fail "files name the build tree: $(cat "$work/named")"

# The programs of the moved tree at work. The sample is read where it was installed.
sample="$p/share/vbsuite/samples/Sample"
"$p/bin/vbide" --describe "$sample/Sample.vbp" >"$work/describe" 2>"$work/err" ||
    fail "vbide --describe: $(cat "$work/err")"
grep -q 'modUtil' "$work/describe" || fail "vbide --describe does not list the sample's module"
"$p/bin/pendrel10" --api-declare functions GetTickCount --public >"$work/declare" 2>"$work/err" ||
    fail "pendrel10 --api-declare: $(cat "$work/err")"
grep -q 'Declare Function GetTickCount' "$work/declare" || fail "pendrel10 --api-declare: $(cat "$work/declare")"
"$p/bin/fern32" --list "$sample/modUtil.bas" >"$work/list" 2>"$work/err" || fail "fern32 --list: $(cat "$work/err")"
[ -s "$work/list" ] || fail "fern32 --list printed nothing"
# A window from the windows library in lib/vbsuite, closed by itself.
"$p/bin/fern32" --browse "$sample/modUtil.bas" --quit-after 50 >"$work/out" 2>"$work/err" ||
    fail "fern32 --browse: $(cat "$work/err")"

# Desktop integration.
for d in vbide sorrelbin; do
    desktop-file-validate "$p/share/applications/$d.desktop" >"$work/err" 2>&1 ||
        fail "desktop-file-validate $d.desktop: $(cat "$work/err")"
done
grep -q '^MimeType=text/x-vbasic-project;$' "$p/share/applications/vbide.desktop" || fail "vbide.desktop: MimeType"
grep -q '^Exec=vbide %f$' "$p/share/applications/vbide.desktop" || fail "vbide.desktop: Exec"
mkdir -p "$work/mime/packages" && cp "$p/share/mime/packages/vbsuite.xml" "$work/mime/packages/" &&
    update-mime-database "$work/mime" >"$work/err" 2>&1 || fail "update-mime-database: $(cat "$work/err")"
grep -q '^text/x-vbasic-project:\*\.vbp$' "$work/mime/globs" || fail "*.vbp is not a project file"
for ext in frm bas cls; do
    grep -q "^text/x-vbasic:\*\.$ext\$" "$work/mime/globs" || fail "*.$ext is not Basic source"
done
appstreamcli validate --no-net "$p/share/metainfo/vbide.metainfo.xml" >"$work/err" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/err")"

# A man page for each program, from its --help, with the others under SEE ALSO.
for prog in vbide vbregsvr scriv1 sorrelbin pendrel10 tallowick32 fern32; do
    page="$p/share/man/man1/$prog.1.gz"
    if [ ! -f "$page" ]; then
        fail "no man page for $prog"
        continue
    fi
    gzip -dc "$page" >"$work/page"
    grep -q '^\.SH "SEE ALSO"' "$work/page" || fail "$prog.1 has no SEE ALSO"
    grep -q '^\.SH DESCRIPTION' "$work/page" || fail "$prog.1 has no DESCRIPTION from --help"
    [ $prog = fern32 ] || grep -q 'fern32' "$work/page" || fail "$prog.1 does not refer to fern32"
done

[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "the installed tree works after a move"

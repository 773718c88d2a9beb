#!/bin/sh
# The Debian package: `cpack -G DEB` from the build folder gives vbsuite_<version>_<arch>.deb,
# installing under /usr, with its library dependencies computed from the programs, a copyright
# file and a changelog; lintian finds no error in it.
#   package_test.sh BUILD_DIR VERSION
build=$1
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vbsuite-package.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work") >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack -G DEB" >&2
    exit 1
}
deb="$work/vbsuite_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for f in ./usr/bin/vbide ./usr/bin/fern32 ./usr/lib/vbsuite/pendrel10.so ./usr/share/vbsuite/pendrel10.dat \
         ./usr/share/applications/vbide.desktop ./usr/share/man/man1/fern32.1.gz \
         ./usr/share/doc/vbsuite/copyright ./usr/share/doc/vbsuite/changelog.gz; do
    grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done
grep -v '^\./usr/' "$work/contents" | grep -v '^\./$' >"$work/outside" && fail "outside /usr: $(cat "$work/outside")"

# Dependencies as dpkg-shlibdeps finds them in the programs and libraries.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libqt6dbus6 libsqlite3-0 libmdb3; do
    echo "$depends" | grep -q "$lib" || fail "Depends does not name $lib: $depends"
done

lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
status=$?
cat "$work/lintian"
[ $status = 0 ] || fail "lintian found errors"

[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "$(basename "$deb"): built, lintian clean of errors"

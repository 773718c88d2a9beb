#!/bin/sh
# A program whose windows live in a library beside it: the command-line form runs without that
# library, and a form that needs the windows says clearly that the library is missing or cannot be
# loaded (exit status 1). The program itself loads no window, GUI or D-Bus library.
#   windows_library_test.sh PROGRAM LIBRARY -- CLI ARGS... -- WINDOW ARGS...
set -u
program=$1 library=$2
shift 3
# The command-line form's arguments, each quoted for eval (a path may hold blanks).
quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
cli=""
while [ "$1" != "--" ]; do cli="$cli $(quote "$1")"; shift; done
shift
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

needed=$(readelf -d "$program" | grep NEEDED)
case "$needed" in
*Qt6Widgets* | *Qt6Gui* | *Qt6DBus*) fail "$name links more than QtCore:"; echo "$needed" ;;
esac
[ -f "$(dirname "$program")/$library" ] || fail "$library is not beside $program"

cp "$program" "$work/$name"
eval "\"\$work/\$name\"$cli" >/dev/null 2>"$work/err" || fail "$name$cli without $library: status $?: $(cat "$work/err")"

check_window_form() { # CASE EXPECTED-CAUSE
    "$work/$name" "$@" >"$work/out" 2>"$work/err" </dev/null
    status=$?
    [ $status -eq 1 ] || fail "$case: $name $*: status $status, expected 1"
    [ -s "$work/out" ] && fail "$case: $name $*: wrote to standard output"
}
# The library missing.
case=missing
check_window_form "$@"
expected="$name: cannot load the windows: $work/$library: cannot open shared object file: No such file or directory"
[ "$(cat "$work/err")" = "$expected" ] || fail "$case: standard error is '$(cat "$work/err")', expected '$expected'"
# A damaged library: not a shared object at all.
case=damaged
printf 'not a library\n' >"$work/$library"
check_window_form "$@"
case "$(cat "$work/err")" in
"$name: cannot load the windows: $work/$library: "?*) ;;
*) fail "$case: standard error is '$(cat "$work/err")'" ;;
esac
[ $(wc -l <"$work/err") -eq 1 ] || fail "$case: more than one line on standard error"
# A shared object without the entry point (a copy of the compression library the program loads).
case=foreign
other=$(ldd "$program" | awk '/libz\.so/ { print $3 }')
if [ -n "$other" ]; then
    cp "$other" "$work/$library"
    check_window_form "$@"
    case "$(cat "$work/err")" in
    "$name: cannot load the windows: $work/$library has no entry point "?*) ;;
    *) fail "$case: standard error is '$(cat "$work/err")'" ;;
    esac
fi
[ $fails -eq 0 ] && echo "ok"
exit $((fails != 0))

#!/bin/sh
# The command-line contract, byte for byte.
set -u
prog="$VBSUITE_BIN_DIR/tallowick32"
work=$(mktemp -d "${TMPDIR:-/tmp}/tallowick-cli.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME EXPECTED-FILE ARGS... (stdin from $work/in)
check() {
    name=$1; expected=$2; shift 2
    "$prog" "$@" <"$work/in" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAIL $name: exit status $status"; cat "$work/err"; failures=$((failures + 1)); return
    fi
    if ! cmp -s "$work/out" "$expected"; then
        echo "FAIL $name: output differs"; od -c "$work/out" | head -20; echo "expected:"; od -c "$expected" | head -20
        failures=$((failures + 1))
    fi
}
# refuse NAME ARGS...: exit 1, nothing on stdout, a message on stderr
refuse() {
    name=$1; shift
    "$prog" "$@" <"$work/in" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 1 ] || [ -s "$work/out" ] || [ ! -s "$work/err" ]; then
        echo "FAIL $name: status $status"; failures=$((failures + 1))
    fi
}

b10="'          '"
printf 'Hello\r\nWorld' >"$work/in"
printf "\r\n$b10\r\n$b10\r\n'Hello     '\r\n'World     '\r\n$b10\r\n$b10\r\n" >"$work/ex1"
check "example 1" "$work/ex1" --block --feed 1 --blank 2 --length 10 --no-stay
head -c 84 "$work/ex1" >"$work/ex2"
check "example 2" "$work/ex2" --block --feed 1 --blank 2 --length 10 --stay
check "options in any order" "$work/ex2" --block --stay --length 10 --blank 2 --feed 1
check "texts read as the window reads them" "$work/ex2" --block --feed 1.4 --blank 2abc --length "1 0" --stay

printf 'Hello' >"$work/in"
printf "'Hello'\r\n" >"$work/ex3"
check "example 3" "$work/ex3" --block --feed 0 --blank 0 --length 3 --no-stay
check "empty and negative" "$work/ex3" --block --feed "" --blank -2 --length -40 --no-stay

# Example 4 with the first-start values taken from the (empty) settings store.
printf 'abcdefghijklmnopqrst' >"$work/in"
sp300=$(printf '%300s' '')
sp280=$(printf '%280s' '')
printf "'%s'\r\n'abcdefghijklmnopqrst%s'\r\n'%s'" "$sp300" "$sp280" "$sp300" >"$work/ex4"
check "example 4 from first-start values" "$work/ex4" --block

# UTF-8 in, UTF-8 out; accented letters pad as one character; a BOM and lone LFs are kept.
printf '\357\273\277\303\251t\303\251\na' >"$work/in"
printf "'\357\273\277\303\251t\303\251\na    '\r\n" >"$work/ex5"
check "utf-8 counted in characters" "$work/ex5" --block --feed 0 --blank 0 --length 10 --no-stay

# Empty input: one framed empty line.
: >"$work/in"
printf "'  '\r\n" >"$work/ex6"
check "empty input" "$work/ex6" --block --feed 0 --blank 0 --length 2 --no-stay

# Limits: 25 feed lines give 10, length 600 gives 500.
printf 'x' >"$work/in"
{ i=0; while [ $i -lt 10 ]; do printf '\r\n'; i=$((i + 1)); done; printf "'x%499s'" ''; } >"$work/ex7"
check "limits" "$work/ex7" --block --feed 25 --blank 0 --length 600 --stay

printf '\377\376' >"$work/in"
refuse "invalid UTF-8 input" --block --feed 0 --blank 0 --length 2 --no-stay
printf 'x' >"$work/in"
refuse "unknown option" --block --width 3
refuse "missing value" --block --feed
refuse "both stay options" --block --stay --no-stay
refuse "repeated option" --block --feed 1 --feed 2
refuse "unknown mode" --blocks

# Options left out take the stored settings.
mkdir -p "$VBSUITE_HOME/config/settings"
printf '[StartUp]\r\nCarriage Return=1\r\nBlank Lines=2\r\nLength=10\r\nStay On Line=0\r\n' \
    >"$VBSUITE_HOME/config/settings/Tallowick95.ini"
printf 'Hello\r\nWorld' >"$work/in"
check "stored settings" "$work/ex1" --block
check "stored settings and one option" "$work/ex2" --block --stay

# Building a block registers nothing; a start on its own registers the add-in once.
if [ -e "$VBSUITE_WINDIR/VB.INI" ]; then
    echo "FAIL --block wrote VB.INI"; failures=$((failures + 1))
fi
"$prog" </dev/null >"$work/out" 2>"$work/err" || { echo "FAIL plain start: status $?"; failures=$((failures + 1)); }
if ! grep -q '^\[Add-Ins32\]' "$VBSUITE_WINDIR/VB.INI" || ! grep -q '^Tallowick32.Connector=0' "$VBSUITE_WINDIR/VB.INI"; then
    echo "FAIL plain start did not register"; cat "$VBSUITE_WINDIR/VB.INI"; failures=$((failures + 1))
fi
printf '[Add-Ins32]\r\nTallowick32.Connector=1\r\n' >"$VBSUITE_WINDIR/VB.INI"
"$prog" -Embedding </dev/null >/dev/null 2>&1 || { echo "FAIL -Embedding: status $?"; failures=$((failures + 1)); }
if ! grep -q '^Tallowick32.Connector=1' "$VBSUITE_WINDIR/VB.INI"; then
    echo "FAIL an existing entry was changed"; failures=$((failures + 1))
fi

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"; exit 1
fi
echo "all command-line checks passed"

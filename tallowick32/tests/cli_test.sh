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

# UTF-8 in, UTF-8 out; accented letters pad as one character; a BOM is kept as a character.
printf '\357\273\277\303\251t\303\251\ta' >"$work/in"
printf "'\357\273\277\303\251t\303\251\ta    '\r\n" >"$work/ex5"
check "utf-8 counted in characters" "$work/ex5" --block --feed 0 --blank 0 --length 10 --no-stay

# Standard input ends its lines as files here do: CR LF, a lone CR or a lone LF; one final line
# end closes the last line. Each row: name | input | block (printf formats).
while IFS='|' read -r name input expected; do
    printf "$input" >"$work/in"
    printf "$expected" >"$work/want"
    check "line ends: $name" "$work/want" --block --feed 0 --blank 0 --length 3 --no-stay
done <<'TABLE'
LF|a\nb|'a  '\r\n'b  '\r\n
CR|a\rb|'a  '\r\n'b  '\r\n
CR LF|a\r\nb|'a  '\r\n'b  '\r\n
mixed|a\nb\r\nc\rd|'a  '\r\n'b  '\r\n'c  '\r\n'd  '\r\n
LF then CR is two ends|a\n\rb|'a  '\r\n'   '\r\n'b  '\r\n
final LF|a\nb\n|'a  '\r\n'b  '\r\n
final CR|a\rb\r|'a  '\r\n'b  '\r\n
final CR LF|a\r\nb\r\n|'a  '\r\n'b  '\r\n
two final line ends|a\n\n|'a  '\r\n'   '\r\n
only a line end|\r\n|'   '\r\n
no final line end|ab|'ab '\r\n
empty input||'   '\r\n
TABLE
# The stay flag still leaves off only the block's own last line break.
printf 'a\nb\n' >"$work/in"
printf "'a  '\r\n'b  '" >"$work/want"
check "final LF with --stay" "$work/want" --block --feed 0 --blank 0 --length 3 --stay

# Empty input: one framed empty line.
: >"$work/in"
printf "'  '\r\n" >"$work/ex6"
check "empty input" "$work/ex6" --block --feed 0 --blank 0 --length 2 --no-stay

# Limits: 25 feed lines give 10, length 600 gives 500.
printf 'x' >"$work/in"
{ i=0; while [ $i -lt 10 ]; do printf '\r\n'; i=$((i + 1)); done; printf "'x%499s'" ''; } >"$work/ex7"
check "limits" "$work/ex7" --block --feed 25 --blank 0 --length 600 --stay

# Input that is not UTF-8 is read in the ANSI code page (Windows-1252 here).
printf '\377\376' >"$work/in"
printf "'\303\277\303\276'\r\n" >"$work/ex8"
check "ANSI input" "$work/ex8" --block --feed 0 --blank 0 --length 2 --no-stay
# A wrong argument: the usage hint and exit status 2, nothing on standard output.
printf 'x' >"$work/in"
for args in "--block --width 3" "--block --feed" "--block --stay --no-stay" "--block --feed 1 --feed 2" \
            "--blocks" "--help --block"; do
    # shellcheck disable=SC2086
    "$prog" $args <"$work/in" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 2 ] || [ -s "$work/out" ] || ! grep -q "^Try 'tallowick32 --help'" "$work/err"; then
        echo "FAIL usage error for '$args': status $status"; cat "$work/err"; failures=$((failures + 1))
    fi
done

# --help explains every option, its default and what standard input is for.
"$prog" --help </dev/null >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -ne 0 ] || [ -s "$work/err" ]; then
    echo "FAIL --help: status $status"; failures=$((failures + 1))
fi
for word in --block --feed --blank --length --stay --no-stay -Embedding "standard input" "--length 300" \
            "lone LF" "33,554,432"; do
    grep -q -- "$word" "$work/out" || { echo "FAIL --help does not mention $word"; failures=$((failures + 1)); }
done

# A block lost to a full disk is an error.
printf 'Hello' >"$work/in"
"$prog" --block --feed 0 --blank 0 --length 3 --no-stay <"$work/in" >/dev/full 2>"$work/err"
status=$?
if [ "$status" -ne 1 ] || ! grep -q '^tallowick32: standard output: Disk full$' "$work/err"; then
    echo "FAIL /dev/full: status $status"; cat "$work/err"; failures=$((failures + 1))
fi
"$prog" --help >/dev/full 2>/dev/null && { echo "FAIL --help into /dev/full succeeded"; failures=$((failures + 1)); }

# A block beyond 33,554,432 characters is refused before it is built: 66,576 empty lines at
# length 500 give 33,554,302, one more line passes the limit.
head -c 66576 /dev/zero | tr '\000' '\n' >"$work/in"
"$prog" --block --feed 0 --blank 0 --length 500 --stay <"$work/in" | wc -c >"$work/count"
[ "$(tr -d ' ' <"$work/count")" = 33554302 ] || { echo "FAIL largest block: $(cat "$work/count")"; failures=$((failures + 1)); }
printf '\n' >>"$work/in"
refuse "block beyond the limit" --block --feed 0 --blank 0 --length 500 --stay
grep -q 'would be longer than 33,554,432 characters' "$work/err" || { echo "FAIL limit message: $(cat "$work/err")"; failures=$((failures + 1)); }
# A flood of empty lines (more than the limit allows) is refused while it is read, within a
# memory bound far below what building it would take.
if ! head -c 120000000 /dev/zero | tr '\000' '\n' |
    (ulimit -v 1500000; "$prog" --block --feed 0 --blank 0 --length 300 --stay >"$work/out" 2>"$work/err"); then
    grep -q 'would be longer than' "$work/err" || { echo "FAIL flood: $(cat "$work/err")"; failures=$((failures + 1)); }
else
    echo "FAIL a flood of empty lines was built"; failures=$((failures + 1))
fi
# Input that does not fit the memory the program may take: "Out of memory", not an abort.
head -c 90000000 /dev/zero | tr '\000' x |
    (ulimit -v 200000; "$prog" --block --feed 0 --blank 0 --length 3 --no-stay >"$work/out" 2>"$work/err")
status=$?
if [ "$status" -ne 1 ] || ! grep -q '^tallowick32: Out of memory$' "$work/err"; then
    echo "FAIL out of memory: status $status: $(cat "$work/err")"; failures=$((failures + 1))
fi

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

# A registration that cannot be written is said, with status 1, and never waits on a FIFO.
reg="$VBSUITE_HOME/config/registry/HKEY_CLASSES_ROOT.reg"
for broken in "fifo:$VBSUITE_WINDIR/VB.INI" "full:$VBSUITE_WINDIR/VB.INI" "full:$reg"; do
    kind=${broken%%:*} file=${broken#*:}
    rm -f "$VBSUITE_WINDIR/VB.INI"
    mkdir -p "$(dirname "$file")"
    if [ "$kind" = fifo ]; then mkfifo "$file"; else ln -sf /dev/full "$file"; fi
    timeout 60 "$prog" </dev/null >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 1 ] || [ -s "$work/out" ] || ! grep -q "^tallowick32: $file: " "$work/err"; then
        echo "FAIL start with $kind $file: status $status: $(cat "$work/err")"; failures=$((failures + 1))
    fi
    rm -f "$file"
done
"$prog" </dev/null >/dev/null 2>"$work/err" || { echo "FAIL start after repair: $(cat "$work/err")"; failures=$((failures + 1)); }

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"; exit 1
fi
echo "all command-line checks passed"

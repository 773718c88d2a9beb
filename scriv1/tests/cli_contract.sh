#!/bin/sh
# The command-line contract of scriv1, byte for byte.
set -u
bin="$VBSUITE_BIN_DIR/scriv1"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail=0
check() { # name expected-file actual-file
    if ! cmp -s "$2" "$3"; then
        echo "FAIL: $1"; echo "expected:"; od -c "$2" | head -20; echo "actual:"; od -c "$3" | head -20
        fail=1
    fi
}
status() { # name expected actual
    [ "$2" = "$3" ] || { echo "FAIL: $1: status $3, expected $2"; fail=1; }
}
L="$work/lib.svl"
L2="$work/other.svl"

"$bin" --library "$L" --new; status new 0 $?
printf 'Scrivane Library\r\n' > "$work/exp"; check "new library" "$work/exp" "$L"
"$bin" --library "$L" --new 2>"$work/err"; status "new again" 1 $?
printf 'This file already exists.\n' > "$work/exp"; check "new again message" "$work/exp" "$work/err"

printf 'Dim a As Integer   \na = 1\n' | "$bin" --library "$L" --store '  zeta ' --description 'first one'; status store 0 $?
printf '' | "$bin" --library "$L" --store 'Alpha'; status "store empty" 0 $?
printf 'x\r\n' | "$bin" --library "$L" --store 'alpha' --description 'A & B'; status "store case" 0 $?
printf 'y' | "$bin" --library "$L" --store 'zeta' 2>"$work/err" >"$work/out"; status "store used" 1 $?
printf "'zeta' has already been used. Try another title.\n" > "$work/exp"; check "store used message" "$work/exp" "$work/err"
: > "$work/exp"; check "store used stdout" "$work/exp" "$work/out"

"$bin" --library "$L" --list > "$work/out"; status list 0 $?
printf 'Alpha\nalpha\nzeta\n' > "$work/exp"; check list "$work/exp" "$work/out"

"$bin" --library "$L" --retrieve zeta > "$work/out"; status retrieve 0 $?
printf 'Dim a As Integer\r\na = 1\r\n' > "$work/exp"; check retrieve "$work/exp" "$work/out"
"$bin" --library "$L" --retrieve Alpha > "$work/out"
printf '\r\n' > "$work/exp"; check "retrieve no code" "$work/exp" "$work/out"

"$bin" --library "$L" --preview zeta > "$work/out"; status preview 0 $?
head -n 2 "$work/out" > "$work/head"
printf 'zeta\nfirst one\n' > "$work/exp"; check "preview head" "$work/exp" "$work/head"
grep -Eq '^[0-9]{1,2}/[0-9]{1,2}/[0-9]{2}( [0-9]{1,2}:[0-9]{2}:[0-9]{2} [AP]M)?$' "$work/out" || { echo "FAIL: preview date"; fail=1; }
tail -c 29 "$work/out" > "$work/tail"
printf 'Dim a As Integer   \r\na = 1\r\n\n' > "$work/exp"; check "preview code" "$work/exp" "$work/tail"

"$bin" --library "$L" --retrieve nothing 2>"$work/err" >"$work/out"; status "retrieve missing" 1 $?
printf "scriv1: %s: Can't find selected code.\n" "$L" > "$work/exp"
check "retrieve missing message" "$work/exp" "$work/err"
"$bin" --library "$L" --delete nothing 2>"$work/err"; status "delete missing" 1 $?
printf "Can't find selected code.\n" > "$work/exp"; check "delete missing message" "$work/exp" "$work/err"
"$bin" --library "$work/none/x.svl" --list 2>"$work/err"; status "missing folder" 1 $?
printf 'scriv1: %s: Path not found\n' "$work/none/x.svl" > "$work/exp"; check "missing folder message" "$work/exp" "$work/err"
"$bin" --library "$L" --list > /dev/full 2>"$work/err"; status "list to /dev/full" 1 $?
printf 'scriv1: standard output: Disk full\n' > "$work/exp"; check "/dev/full message" "$work/exp" "$work/err"
"$bin" --help > "$work/out"; status help 0 $?
"$bin" --bogus 2>"$work/err" >"$work/out"; status "wrong argument" 2 $?
head -n 1 "$work/err" > "$work/head"; printf 'scriv1: unknown argument: --bogus\n' > "$work/exp"; check "wrong argument" "$work/exp" "$work/head"

"$bin" --library "$L2" --new
"$bin" --library "$L" --copy zeta --to "$L2"; status copy 0 $?
"$bin" --library "$L" --copy zeta --to "$L2" 2>"$work/err"; status "copy again" 1 $?
printf 'The code already exists in this file.\n' > "$work/exp"; check "copy again message" "$work/exp" "$work/err"
"$bin" --library "$L" --copy alpha --to "$L2" --move; status move 0 $?
"$bin" --library "$L2" --list > "$work/out"
printf 'alpha\nzeta\n' > "$work/exp"; check "after move, target" "$work/exp" "$work/out"
"$bin" --library "$L" --list > "$work/out"
printf 'Alpha\nzeta\n' > "$work/exp"; check "after move, source" "$work/exp" "$work/out"
"$bin" --library "$L2" --retrieve zeta > "$work/out"
printf 'Dim a As Integer\r\na = 1\r\n' > "$work/exp"; check "copied code unchanged" "$work/exp" "$work/out"

"$bin" --library "$L" --delete zeta; status delete 0 $?
"$bin" --library "$L" --delete Alpha; status delete 0 $?
printf 'Scrivane Library\r\n' > "$work/exp"; check "deleted all" "$work/exp" "$L"
"$bin" --library "$L" --list > "$work/out"; status "list empty" 0 $?
: > "$work/exp"; check "empty list" "$work/exp" "$work/out"

# Without --library: the current library (the last one created).
"$bin" --list > "$work/out"; status "current library" 0 $?
printf 'alpha\nzeta\n' > "$work/exp"; check "current library list" "$work/exp" "$work/out"

# A library in a folder named outside the code page becomes current with its path whole.
J="$work/日本/lib.svl"
mkdir -p "$work/日本"
"$bin" --library "$J" --new; status "new in a Japanese folder" 0 $?
printf 'x' | "$bin" --store 'Kanji'; status "store into the current library" 0 $?
"$bin" --list > "$work/out" 2>"$work/err"; status "current library in a Japanese folder" 0 $?
printf 'Kanji\n' > "$work/exp"; check "current library in a Japanese folder" "$work/exp" "$work/out"

# A library that could not be made is not recorded: the current one stays.
"$bin" --library "$work/none/new.svl" --new 2>"$work/err"; status "new in a missing folder" 1 $?
"$bin" --list > "$work/out"; status "current library after a failed new" 0 $?
check "current library after a failed new" "$work/exp" "$work/out"

# A library made while the registry cannot be written is made but not current, and it is said.
reg="$VBSUITE_HOME/config/registry/HKEY_LOCAL_MACHINE.reg"
mv "$reg" "$work/saved.reg"
ln -s /dev/full "$reg"
"$bin" --library "$work/unrecorded.svl" --new 2>"$work/err"; status "new with the registry on /dev/full" 1 $?
grep -q "^scriv1: $reg: .* $work/unrecorded.svl was created but is not the current library.\$" "$work/err" ||
    { echo "FAIL: new with the registry on /dev/full: $(cat "$work/err")"; fail=1; }
printf 'Scrivane Library\r\n' > "$work/exp2"; check "library made all the same" "$work/exp2" "$work/unrecorded.svl"
rm -f "$reg"; mv "$work/saved.reg" "$reg"
"$bin" --list > "$work/out"; status "current library unchanged" 0 $?
check "current library unchanged" "$work/exp" "$work/out"

exit $fail

#!/bin/sh
# The command-line contract of sorrelbin, byte for byte.
set -u
bin="$VBSUITE_BIN_DIR/sorrelbin"
work=$(mktemp -d "${TMPDIR:-/tmp}/sorrelbin-cli.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM
lib="$work/lib"
mkdir "$lib"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect_bytes FILE EXPECTED-PRINTF-FORMAT DESCRIPTION
expect_bytes() {
    printf "$2" > "$work/expected"
    cmp -s "$1" "$work/expected" || { fail "$3"; od -c "$1" | head -10; }
}
# expect_status STATUS DESCRIPTION COMMAND...
expect_status() {
    want=$1; what=$2; shift 2
    "$@" > "$work/out" 2> "$work/err"
    got=$?
    [ "$got" = "$want" ] || fail "$what: exit status $got, wanted $want ($(cat "$work/err"))"
}

# --save writes the typed name, the description, an empty line and the code, CR LF after the code
# only when it lacks one; line ends from standard input become CR LF.
printf 'For i = 1 To 3\nNext' | expect_status 0 "save loops" "$bin" --folder "$lib" --save loops --description "For loops"
expect_bytes "$lib/loops.txt" 'loops\r\nFor loops\r\n\r\nFor i = 1 To 3\r\nNext\r\n' "loops.txt as written"
[ -s "$work/out" ] && fail "save prints nothing on success"

# Without --replace an existing file is refused and left alone; with it, it is replaced.
printf 'other' | expect_status 1 "save over loops.txt" "$bin" --folder "$lib" --save loops.txt
expect_bytes "$lib/loops.txt" 'loops\r\nFor loops\r\n\r\nFor i = 1 To 3\r\nNext\r\n' "refused save keeps the file"
[ -s "$work/err" ] || fail "a refused save says why"
printf 'Do\r\nLoop\r\n' | expect_status 0 "save --replace" "$bin" --folder "$lib" --save loops.txt --replace
expect_bytes "$lib/loops.txt" 'loops.txt\r\n\r\n\r\nDo\r\nLoop\r\n' "replaced loops.txt, line 1 as typed"

# --read prints the code as read, CR LF after every line; the name follows the file name rule.
expect_status 0 "read loops" "$bin" --folder "$lib" --read loops
expect_bytes "$work/out" 'Do\r\nLoop\r\n' "read loops"
expect_status 0 "read loops.txt" "$bin" --folder "$lib" --read loops.txt
expect_bytes "$work/out" 'Do\r\nLoop\r\n' "read loops.txt"

# Round trips keep the code exactly.
printf 'a\r\n\r\nb\r\n' | "$bin" --folder "$lib" --save trip
for round in 1 2 3; do
    "$bin" --folder "$lib" --read trip > "$work/trip" || fail "read trip $round"
    "$bin" --folder "$lib" --save trip --replace < "$work/trip" || fail "save trip $round"
done
"$bin" --folder "$lib" --read trip > "$work/trip"
expect_bytes "$work/trip" 'a\r\n\r\nb\r\n' "round trips keep the code"

# Text goes out as UTF-8 and into the file in the ANSI code page.
cafe=$(printf 'Caf\303\251')
printf 'MsgBox "D\303\251j\303\240 vu"\n' | "$bin" --folder "$lib" --save "$cafe" --description "$(printf 'Prix en \342\202\254')"
expect_bytes "$lib/$cafe.txt" 'Caf\351\r\nPrix en \200\r\n\r\nMsgBox "D\351j\340 vu"\r\n' "ANSI file"
expect_status 0 "read Cafe" "$bin" --folder "$lib" --read "$cafe"
expect_bytes "$work/out" 'MsgBox "D\303\251j\303\240 vu"\r\n' "UTF-8 output"

# Standard input that is not UTF-8 is taken in the ANSI code page, byte for byte.
printf 'MsgBox "D\351j\340 vu"\r\n' | expect_status 0 "save ANSI input" "$bin" --folder "$lib" --save ansi
expect_bytes "$lib/ansi.txt" 'ansi\r\n\r\n\r\nMsgBox "D\351j\340 vu"\r\n' "ANSI input kept"
rm "$lib/ansi.txt"
# Text the code page cannot hold is refused, naming its first such character; nothing is saved.
printf 'x = "\346\227\245\346\234\254"\n' | expect_status 1 "save text outside the code page" "$bin" --folder "$lib" --save nihon
grep -q "U+65E5" "$work/err" || fail "the first character is named: $(cat "$work/err")"
printf 'x' | expect_status 1 "save a description outside the code page" "$bin" --folder "$lib" --save nihon \
    --description "$(printf '\344\270\255')"
[ -e "$lib/nihon.txt" ] && fail "text outside the code page was saved"

# --list: the *.txt files sorted by name, reserved names (exact case) left out, LF after each.
for f in help.txt readme.txt Help.txt README.TXT b.txt A.txt notes.doc; do printf 'x\r\n' > "$lib/$f"; done
mkdir "$lib/folder.txt"
expect_status 0 "list" "$bin" --folder "$lib" --list
expect_bytes "$work/out" 'A.txt\nb.txt\nCaf\303\251.txt\nHelp.txt\nloops.txt\nREADME.TXT\ntrip.txt\n' "list"
mkdir "$work/empty"
expect_status 0 "list an empty folder" "$bin" --folder "$work/empty" --list
expect_bytes "$work/out" '' "empty list"

# Without --folder: the program folder, created and seeded on first use.
expect_status 0 "list the program folder" "$bin" --list
expect_bytes "$work/out" '' "a fresh program folder lists nothing"
[ -f "$VBSUITE_HOME/data/sorrelbin/help.txt" ] || fail "help.txt seeded"
[ -f "$VBSUITE_HOME/data/sorrelbin/readme.txt" ] || fail "readme.txt seeded"
printf 'x = 1' | expect_status 0 "save to the program folder" "$bin" --save one
expect_status 0 "list the program folder again" "$bin" --list
expect_bytes "$work/out" 'one.txt\n' "the program folder lists the new snippet"

# Errors: message on standard error, exit status 1, nothing on standard output.
for args in "--folder $lib --read missing" "--folder $work/nowhere --list" "--folder $lib --read *.txt" \
            "--folder $lib --read sub/x" "--folder $lib/folder.txt --read x/../y"; do
    # shellcheck disable=SC2086
    expect_status 1 "error for: $args" "$bin" $args
    [ -s "$work/err" ] || fail "no message for: $args"
    [ -s "$work/out" ] && fail "output for: $args"
done
# A wrong argument: the usage hint and exit status 2, without a window or its lock.
for args in "--list --read x" "--read" "--list --replace" "--bogus" "--help --list" "--quit-after x"; do
    # shellcheck disable=SC2086
    expect_status 2 "usage error for: $args" timeout 20 "$bin" $args
    grep -q "^Try 'sorrelbin --help' for more.$" "$work/err" || fail "no hint for: $args"
    [ -s "$work/out" ] && fail "output for: $args"
done
printf 'x' | expect_status 1 "save with a slash" "$bin" --folder "$lib" --save ../escape
[ -e "$work/escape.txt" ] && fail "a name never reaches outside the folder"
printf 'x' | expect_status 1 "save into a missing folder" "$bin" --folder "$work/nowhere" --save x
grep -q "That path doesn't exist." "$work/err" || fail "missing folder message: $(cat "$work/err")"

# --help names every command and what standard input is for, and starts no window.
expect_status 0 "--help" timeout 20 "$bin" --help
[ -s "$work/err" ] && fail "--help writes to standard error"
for word in --list --read --save --description --replace --folder --quit-after "standard input" "ANSI code page" \
            "exit status\|Exit status"; do
    grep -q -- "$word" "$work/out" || fail "--help does not mention $word"
done

# Faults that must never look like success. Each row: name | exit status | standard error
# (a grep pattern) | arguments (split at blanks); standard input is empty.
mkfifo "$lib/pipe.txt"
printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000\000\001' >"$lib/picture.txt"
while IFS='|' read -r name status pattern args; do
    # shellcheck disable=SC2086
    expect_status "$status" "$name" timeout 20 "$bin" $args </dev/null
    grep -q -i -- "$pattern" "$work/err" || fail "$name: $(cat "$work/err")"
    [ -s "$work/out" ] && fail "$name: output"
done <<TABLE
read a FIFO|1|^sorrelbin: $lib/pipe.txt: .*not a regular file|--folder $lib --read pipe
save over a FIFO|1|^sorrelbin: $lib/pipe.txt: .*not a regular file|--folder $lib --save pipe --replace
save a FIFO's name|1|^sorrelbin: $lib/pipe.txt: .*not a regular file|--folder $lib --save pipe
read a folder|1|^sorrelbin: $lib/folder.txt: Path/File access error.*folder|--folder $lib --read folder
read an image|1|^sorrelbin: $lib/picture.txt: Not a text file (a snippet file is expected)$|--folder $lib --read picture
TABLE
[ -p "$lib/pipe.txt" ] || fail "the FIFO was replaced"
rm -f "$lib/pipe.txt" "$lib/picture.txt"

# Output lost to a full disk: exit status 1 and the cause.
for args in "--folder $lib --list" "--folder $lib --read loops" "--help"; do
    # shellcheck disable=SC2086
    "$bin" $args >/dev/full 2>"$work/err"
    got=$?
    [ "$got" = 1 ] || fail "'$args' into /dev/full: exit status $got"
    grep -q '^sorrelbin: standard output: Disk full$' "$work/err" || fail "'$args' into /dev/full: $(cat "$work/err")"
done

# Input too large for the memory the program may take: "Out of memory", nothing saved.
head -c 2000000000 /dev/zero | (ulimit -v 800000; exec "$bin" --folder "$lib" --save huge) >"$work/out" 2>"$work/err"
got=$?
[ "$got" = 1 ] || fail "huge input: exit status $got"
grep -q '^sorrelbin: Out of memory$' "$work/err" || fail "huge input: $(cat "$work/err")"
[ -e "$lib/huge.txt" ] && fail "huge input left a file"

[ "$failures" = 0 ] && echo "all command-line checks passed"
exit "$failures"

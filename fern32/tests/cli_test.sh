#!/bin/sh
# The command-line contract of fern32, byte for byte, and its start-up registration.
# Needs VBSUITE_BIN_DIR, VBSUITE_TESTDATA and a fresh VBSUITE_WINDIR (set by the test runner).
set -u
FERN="$VBSUITE_BIN_DIR/fern32"
DATA="$VBSUITE_TESTDATA"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/fern32-cli.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect NAME STATUS EXPECTED_STDOUT EXPECTED_STDERR -- command...
# The expected texts are printf formats.
expect() {
    name=$1 status=$2 out=$3 err=$4
    shift 5
    "$@" >"$WORK/out" 2>"$WORK/err"
    rc=$?
    printf "$out" >"$WORK/want-out"
    printf "$err" >"$WORK/want-err"
    [ "$rc" = "$status" ] || fail "$name: exit status $rc, expected $status"
    cmp -s "$WORK/out" "$WORK/want-out" || { fail "$name: standard output differs"; od -c "$WORK/out" | head -20 >&2; }
    cmp -s "$WORK/err" "$WORK/want-err" || { fail "$name: standard error differs"; cat "$WORK/err" >&2; }
}

# ---- --list -------------------------------------------------------------------------------
expect "list form" 0 'Declarations\nPrivate Sub Command1_Click()\nPrivate Sub Form_Load()\n' '' -- \
    "$FERN" --list "$DATA/form1.frm"
expect "list module sorted without regard to case" 0 \
    'Declarations\nFUNCTION F() As Integer\nFunction Unfinished()\nPrivate Function Twice(x As Integer) As Integer\nSub Dup()\nSUB DUP()\nsub main()\nSubExit:\n' '' -- \
    "$FERN" --list "$DATA/module1.bas"
expect "list all kinds" 0 \
    'Declarations\nFriend Function Shown() As String\nPrivate Sub Class_Initialize()\nPublic Property Get Name() As String\nPublic Property Let Name(ByVal v As String)\n' '' -- \
    "$FERN" --list "$DATA/class1.cls" --all-kinds
expect "list in UTF-8" 0 'Declarations\nSub Caf\303\251()\n' '' -- "$FERN" --list "$DATA/cp1252.bas"
expect "list missing file" 1 '' "fern32: $WORK/missing.bas: File not found\\n" -- "$FERN" --list "$WORK/missing.bas"

# ---- --show -------------------------------------------------------------------------------
expect "show declarations in any case" 0 'Option Explicit\r\nDim Counter As Integer\r\n\r\n' '' -- \
    "$FERN" --show "$DATA/form1.frm" dEcLaRaTiOnS
expect "show procedure" 0 'Private Sub Form_Load()\r\n    Counter = 0\r\nEnd Sub\r\n' '' -- \
    "$FERN" --show "$DATA/form1.frm" 'private sub form_load()'
expect "show unknown entry" 0 '' '' -- "$FERN" --show "$DATA/form1.frm" 'Sub Nothing()'
expect "show stops on an error" 1 'Function Unfinished()\r\n    Unfinished = 0\r\n' \
    "fern32: $DATA/module1.bas: Input past end of file\\n" -- \
    "$FERN" --show "$DATA/module1.bas" 'Function Unfinished()'
expect "show attributes to the end" 0 '' '' -- "$FERN" --show "$DATA/attrlast.bas" Declarations
expect "show missing file" 1 '' "fern32: $WORK/missing.bas: File not found\\n" -- \
    "$FERN" --show "$WORK/missing.bas" Declarations
expect "show property with all kinds" 0 'Public Property Get Name() As String\r\n    Name = mName\r\nEnd Property\r\n' '' -- \
    "$FERN" --all-kinds --show "$DATA/class1.cls" 'Public Property Get Name() As String'

# Line ends CR, LF and CR LF, with the header far beyond byte 32,767: the view starts at the header.
for eol in '\r' '\n' '\r\n'; do
    file="$WORK/far.bas"
    {
        printf "Attribute VB_Name = \"Far\"$eol"
        i=0
        while [ $i -lt 700 ]; do
            printf "' filler line number %05d with some text to make it longer$eol" $i
            i=$((i + 1))
        done
        printf "Sub Far()${eol}    Beep${eol}End Sub$eol"
    } >"$file"
    expect "far header ($eol)" 0 'Sub Far()\r\n    Beep\r\nEnd Sub\r\n' '' -- "$FERN" --show "$file" 'Sub Far()'
done

# ---- Usage --------------------------------------------------------------------------------
"$FERN" --help >"$WORK/out" 2>"$WORK/err" || fail "--help exit status"
[ -s "$WORK/err" ] && fail "--help writes to standard error"
for word in --list --show --browse --quit-after --all-kinds -Embedding Declarations; do
    grep -q -- "$word" "$WORK/out" || fail "--help does not mention $word"
done
# A wrong argument: the hint, exit status 2.
for args in "--frobnicate" "--list" "--show $DATA/form1.frm" "--list a b" "--browse a b" "--quit-after x --browse"; do
    # shellcheck disable=SC2086
    "$FERN" $args >"$WORK/out" 2>"$WORK/err"
    rc=$?
    [ "$rc" = 2 ] || fail "usage error '$args': exit status $rc"
    [ -s "$WORK/out" ] && fail "usage error '$args': output"
    grep -q "^Try 'fern32 --help'.$" "$WORK/err" || fail "usage error '$args': no hint"
done

# ---- Faults that must never look like success ---------------------------------------------
# Each row: name | standard error (a grep pattern) | arguments (split at blanks). Every one exits
# with status 1, prints nothing and never waits on the file.
mkfifo "$WORK/fifo.bas"
mkdir "$WORK/folder.bas"
printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000\000\001\000\000\000\001\010\006\000\000\000' >"$WORK/picture.bas"
while IFS='|' read -r name pattern args; do
    # shellcheck disable=SC2086
    timeout 20 "$FERN" $args >"$WORK/out" 2>"$WORK/err"
    rc=$?
    [ "$rc" = 1 ] || fail "$name: exit status $rc"
    [ -s "$WORK/out" ] && fail "$name: output"
    grep -q -i -- "$pattern" "$WORK/err" || fail "$name: $(cat "$WORK/err")"
done <<TABLE
FIFO listed|^fern32: $WORK/fifo.bas: .*not a regular file|--list $WORK/fifo.bas
FIFO shown|^fern32: $WORK/fifo.bas: .*not a regular file|--show $WORK/fifo.bas Declarations
device listed|^fern32: /dev/zero: .*not a regular file|--list /dev/zero
folder listed|^fern32: $WORK: Path/File access error.*folder|--list $WORK
folder shown|^fern32: $WORK/folder.bas: Path/File access error.*folder|--show $WORK/folder.bas Declarations
image listed|^fern32: $WORK/picture.bas: Not a text file (a Basic module, class or form is expected)$|--list $WORK/picture.bas
image shown|^fern32: $WORK/picture.bas: Not a text file (a Basic module, class or form is expected)$|--show $WORK/picture.bas Declarations
TABLE

# Output lost to a full disk: exit status 1 and the cause, for every command that prints.
for args in "--list $DATA/form1.frm" "--show $DATA/form1.frm Declarations" "--help"; do
    # shellcheck disable=SC2086
    "$FERN" $args >/dev/full 2>"$WORK/err"
    rc=$?
    [ "$rc" = 1 ] || fail "'$args' into /dev/full: exit status $rc"
    grep -q '^fern32: standard output: Disk full$' "$WORK/err" || fail "'$args' into /dev/full: $(cat "$WORK/err")"
done

# A header line too long for the memory the program may take: "Out of memory", not an abort. The
# file is sparse: text at its head, then gigabytes of zero bytes without a line end. (Other lines
# are passed over unread, so only a line that may be a header has to fit.)
printf 'Attribute VB_Name = "Big"\r\nSub ' >"$WORK/big.bas"
head -c 9000 /dev/zero | tr '\000' "'" >>"$WORK/big.bas"
truncate -s 2G "$WORK/big.bas"
(ulimit -v 1000000; exec timeout 60 "$FERN" --list "$WORK/big.bas") >"$WORK/out" 2>"$WORK/err"
rc=$?
[ "$rc" = 1 ] || fail "huge line: exit status $rc"
grep -q '^fern32: .*Out of memory$' "$WORK/err" || fail "huge line: $(cat "$WORK/err")"
rm -f "$WORK/big.bas"

# ---- Start-up registration ----------------------------------------------------------------
INI="$VBSUITE_WINDIR/VB.INI"
rm -f "$INI"
expect "plain start" 0 '' '' -- "$FERN"
grep -q '^\[Add-Ins32\]' "$INI" || fail "section Add-Ins32 written"
grep -q '^Ferngate.FernClass=0' "$INI" || fail "entry written with 0"
for value in 1 0 '' 'SomethingLongerThanTwelve'; do
    printf '[Add-Ins32]\r\nFerngate.FernClass=%s\r\n' "$value" >"$INI"
    "$FERN" || fail "start with value '$value'"
    grep -q "^Ferngate.FernClass=$value" "$INI" || fail "value '$value' kept"
done
printf '[Add-Ins32]\r\nFerngate.FernClass=NotFound\r\n' >"$INI"
expect "embedding" 0 '' '' -- "$FERN" -Embedding
grep -q '^Ferngate.FernClass=0' "$INI" || fail "NotFound rewritten"

# A registration that cannot be written is said, with status 1, and never waits on a FIFO.
REG="$VBSUITE_HOME/config/registry/HKEY_CLASSES_ROOT.reg"
for broken in "fifo:$INI" "full:$INI" "full:$REG"; do
    kind=${broken%%:*} file=${broken#*:}
    rm -f "$INI"
    mkdir -p "$(dirname "$file")"
    if [ "$kind" = fifo ]; then mkfifo "$file"; else ln -sf /dev/full "$file"; fi
    timeout 60 "$FERN" >"$WORK/out" 2>"$WORK/err"
    rc=$?
    [ "$rc" = 1 ] || fail "start with $kind $file: exit status $rc"
    [ -s "$WORK/out" ] && fail "start with $kind $file: standard output"
    grep -q "^fern32: $file: " "$WORK/err" || fail "start with $kind $file: $(cat "$WORK/err")"
    rm -f "$file"
done
expect "start after repair" 0 '' '' -- "$FERN"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "fern32 command line: all passed"

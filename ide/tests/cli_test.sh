#!/bin/sh
# The command-line contract of vbide, byte for byte: --describe, --resave, --help and usage errors
# (--goto's among them).
# Needs VBSUITE_BIN_DIR and VBSUITE_TESTDATA (set by the test runner). No display is needed.
set -u
IDE="$VBSUITE_BIN_DIR/vbide"
DATA="$VBSUITE_TESTDATA"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vbide-cli.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT
failures=0
# Nothing here may need a display: a window would fail loudly without one.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect NAME STATUS EXPECTED_STDOUT EXPECTED_STDERR -- command...  (the texts are printf formats;
# an expected standard error of "*" only asks for some message)
expect() {
    name=$1 status=$2 out=$3 err=$4
    shift 5
    "$@" >"$WORK/out" 2>"$WORK/err"
    rc=$?
    printf "$out" >"$WORK/want-out"
    [ "$rc" = "$status" ] || fail "$name: exit status $rc, expected $status"
    cmp -s "$WORK/out" "$WORK/want-out" || { fail "$name: standard output differs"; od -c "$WORK/out" | head -20 >&2; }
    if [ "$err" = "*" ]; then
        [ -s "$WORK/err" ] || fail "$name: no message on standard error"
    else
        printf "$err" >"$WORK/want-err"
        cmp -s "$WORK/err" "$WORK/want-err" || { fail "$name: standard error differs"; cat "$WORK/err" >&2; }
    fi
}

# ---- --describe ----------------------------------------------------------------------------
# Nested frames, a control array, a module whose file names it otherwise than the project file,
# a component path with backslashes in another letter case than on disk.
expect "describe nested project" 0 \
'Nested Exe
Form frmNest Forms\\FRMNEST.FRM
  VB.Frame fraOuter
    VB.Frame fraInner
      VB.OptionButton optChoice(0)
      VB.OptionButton optChoice(1)
  VB.Label lblNote
  VB.CommandButton cmdGo
Module modA modA.bas
Class clsThing clsThing.cls
' '' -- "$IDE" --describe "$DATA/nested/Nested.vbp"
# The sample grows with the suite: its project line and components are checked, not its controls.
"$IDE" --describe "$VBSUITE_SOURCE_DIR/samples/Sample/Sample.vbp" >"$WORK/sample" 2>"$WORK/err" ||
    fail "describe the sample: exit status"
[ -s "$WORK/err" ] && fail "describe the sample: messages on standard error"
head -1 "$WORK/sample" | grep -q '^Sample\( [A-Za-z]*\)\{0,1\}$' || fail "describe the sample: project line"
for line in 'Form frmMain frmMain.frm' 'Module modUtil modUtil.bas' 'Class clsCounter clsCounter.cls'; do
    grep -qx "$line" "$WORK/sample" || fail "describe the sample: no line '$line'"
done
grep -q '^  VB\.' "$WORK/sample" || fail "describe the sample: no controls under the form"
expect "describe a missing project" 1 '' '*' -- "$IDE" --describe "$WORK/missing.vbp"
# A form of 40,000 frames each inside the one before is refused at the first block past the
# reader's limit, named with its file and line; the rest of the project is described.
mkdir -p "$WORK/deep"
awk 'BEGIN {
    printf "VERSION 5.00\r\nBegin VB.Form frmDeep\r\n"
    for (i = 1; i <= 40000; i++) printf "Begin VB.Frame fra%d\r\n", i
    for (i = 0; i <= 40000; i++) printf "End\r\n"
    printf "Attribute VB_Name = \"frmDeep\"\r\n"
}' >"$WORK/deep/Deep.frm"
printf 'Type=Exe\r\nForm=Deep.frm\r\nModule=modA; a.bas\r\nName="Deep"\r\n' >"$WORK/deep/Deep.vbp"
printf 'Attribute VB_Name = "modA"\r\n' >"$WORK/deep/a.bas"
expect "describe a form nested too deep" 0 \
'Deep Exe
Form Deep Deep.frm
Module modA a.bas
' 'Deep.frm:102: Begin VB.Frame fra100: nested more than 100 levels deep; the file is not read\n' -- \
    "$IDE" --describe "$WORK/deep/Deep.vbp"

# ---- --resave ------------------------------------------------------------------------------
expect "resave nested project" 0 '' '' -- "$IDE" --resave "$DATA/nested/Nested.vbp" "$WORK/resaved"
for f in Nested.vbp modA.bas clsThing.cls; do
    cmp -s "$DATA/nested/$f" "$WORK/resaved/$f" || fail "resave: $f is not identical"
done
[ -n "$(find "$WORK/resaved" -iname frmnest.frm)" ] || fail "resave: the form was not written"
cmp -s "$DATA/nested/forms/frmNest.frm" "$(find "$WORK/resaved" -iname frmnest.frm | head -1)" ||
    fail "resave: the form is not identical"
expect "resave a missing project" 1 '' '*' -- "$IDE" --resave "$WORK/missing.vbp" "$WORK/other"
[ -e "$WORK/other/missing.vbp" ] && fail "resave of a missing project wrote something"

# Files of one name from several folders: each keeps its code under a name of its own, and the
# form that moves to a new name takes its companion along.
COL="$VBSUITE_SOURCE_DIR/shared/vbproject/tests/data/collision"
expect "resave colliding names" 0 '' '' -- "$IDE" --resave "$COL/proj/Col.vbp" "$WORK/col"
printf 'Type=Exe\r\nForm=Main.frm\r\nForm=MAIN2.FRM\r\nModule=ModA; Util2.bas\r\nModule=ModB; Util3.bas\r\nModule=ModC; Util.bas\r\nStartup="FrmA"\r\nName="Col"\r\n' >"$WORK/col-want"
cmp -s "$WORK/col/Col.vbp" "$WORK/col-want" || fail "resave colliding names: the project file"
for pair in a/Util.bas:Util2.bas b/Util.bas:Util3.bas proj/Util.bas:Util.bas a/Main.frx:Main.frx b/Main.frx:MAIN2.frx; do
    cmp -s "$COL/${pair%%:*}" "$WORK/col/${pair#*:}" || fail "resave colliding names: ${pair#*:}"
done
[ "$(ls -A "$WORK/col" | wc -l)" = 8 ] || fail "resave colliding names: $(ls -A "$WORK/col")"

# Two runs into one new folder: one writes it whole, the other is refused and writes nothing.
"$IDE" --resave "$DATA/nested/Nested.vbp" "$WORK/race" 2>"$WORK/race1" &
"$IDE" --resave "$COL/proj/Col.vbp" "$WORK/race" 2>"$WORK/race2"
second=$?
wait $!
first=$?
[ $((first + second)) = 1 ] || fail "two resaves into one folder: exit statuses $first and $second"
if [ -e "$WORK/race/Nested.vbp" ]; then winner=nested; else winner=col; fi
[ -e "$WORK/race/Col.vbp" ] && [ $winner = nested ] && fail "two resaves into one folder: both projects written"
grep -q 'The folder is not empty' "$WORK/race1" "$WORK/race2" || fail "two resaves into one folder: no refusal"
[ "$(ls -A "$WORK" | grep -c '^\.')" = 0 ] || fail "two resaves into one folder: leftovers $(ls -A "$WORK")"

# ---- help and usage errors -------------------------------------------------------------------
"$IDE" --help >"$WORK/help" 2>"$WORK/err"
[ $? = 0 ] || fail "--help: exit status"
head -1 "$WORK/help" | grep -q '^Usage: vbide' || fail "--help: no usage text"
[ -s "$WORK/err" ] && fail "--help wrote to standard error"
expect "unknown option" 2 '' "vbide: unknown option '--frobnicate'\nTry 'vbide --help'.\n" -- "$IDE" --frobnicate
expect "describe without a project" 2 '' "vbide: --describe takes one PROJECT.vbp\nTry 'vbide --help'.\n" -- \
    "$IDE" --describe
expect "resave without a folder" 2 '' "vbide: --resave takes a PROJECT.vbp and a DIR\nTry 'vbide --help'.\n" -- \
    "$IDE" --resave "$DATA/nested/Nested.vbp"
expect "two projects" 2 '' "vbide: only one project can be opened\nTry 'vbide --help'.\n" -- "$IDE" a.vbp b.vbp
grep -q '^       vbide PROJECT.vbp --goto COMPONENT\[:LINE\]$' "$WORK/help" || fail "--help: no --goto line"
goto_usage="vbide: --goto takes COMPONENT[:LINE], LINE a number from 1\nTry 'vbide --help'.\n"
expect "--goto without a project" 2 '' "vbide: --goto needs a PROJECT.vbp\nTry 'vbide --help'.\n" -- \
    "$IDE" --goto modA:3
expect "--goto without its component" 2 '' "$goto_usage" -- "$IDE" a.vbp --goto
for target in modA:0 modA:-1 modA:x modA: :3 modA:+2; do
    expect "--goto $target" 2 '' "$goto_usage" -- "$IDE" --goto "$target" a.vbp
done
expect "--goto twice" 2 '' "vbide: --goto can be given only once\nTry 'vbide --help'.\n" -- \
    "$IDE" --goto modA a.vbp --goto modB
expect "--goto and two projects" 2 '' "vbide: only one project can be opened\nTry 'vbide --help'.\n" -- \
    "$IDE" a.vbp --goto modA:2 b.vbp
# Qt's own single-dash options belong to the windows' form: its application (in vbide_gui.so) takes
# them, then reads what is left.
expect "Qt's options, then two projects" 2 '' "vbide: only one project can be opened\nTry 'vbide --help'.\n" -- \
    "$IDE" -platform offscreen -style Fusion a.vbp b.vbp

# ---- vbregsvr: what the main job does for the in-process add-in --------------------------------
if [ -e "$VBSUITE_BIN_DIR/pendrel10.so" ]; then
    expect "register pendrel10" 0 'Pendrel.clsMain1 registered\n' '' -- \
        "$VBSUITE_BIN_DIR/vbregsvr" --connect-at-start "$VBSUITE_BIN_DIR/pendrel10.so" Pendrel.clsMain1
    grep -q '^Pendrel.clsMain1=1' "$VBSUITE_WINDIR/VB.INI" || fail "vbregsvr: no VB.INI entry to connect at start"
    expect "register a ProgID the library does not serve" 1 '' '*' -- \
        "$VBSUITE_BIN_DIR/vbregsvr" "$VBSUITE_BIN_DIR/pendrel10.so" Nobody.Here
fi
expect "register a missing library" 1 '' '*' -- "$VBSUITE_BIN_DIR/vbregsvr" "$WORK/none.so" X.Y
# A local server in a folder named outside the code page is stored with its path whole.
mkdir -p "$WORK/日本"
printf '#!/bin/sh\n' >"$WORK/日本/fern32" && chmod +x "$WORK/日本/fern32"
expect "register a local server in a Japanese folder" 0 'Ferngate.FernClass registered\n' '' -- \
    "$VBSUITE_BIN_DIR/vbregsvr" --local-server --connect-at-start "$WORK/日本/fern32" Ferngate.FernClass
grep -qF "\"Path\"=\"$WORK/日本/fern32\"" "$VBSUITE_HOME/config/registry/HKEY_CLASSES_ROOT.reg" ||
    fail "vbregsvr: the path is not stored whole: $(cat "$VBSUITE_HOME/config/registry/HKEY_CLASSES_ROOT.reg")"
grep -q '^Ferngate.FernClass=1' "$VBSUITE_WINDIR/VB.INI" || fail "vbregsvr: no VB.INI entry for the local server"
expect "vbregsvr --help" 0 \
"Usage: vbregsvr [--connect-at-start] LIBRARY PROGID...\n\
       vbregsvr --local-server [--connect-at-start] PROGRAM PROGID\n\
\n\
  LIBRARY PROGID...      register an in-process add-in library (its DllRegisterServer),\n\
                         then create one object of each PROGID, which enters it in VB.INI\n\
  --local-server PROGRAM PROGID\n\
                         register PROGRAM as the local server of PROGID and enter PROGID\n\
                         in VB.INI\n\
  --connect-at-start     enter the add-ins so that the host connects them when it starts\n\
  --help                 show this text\n\
\n\
Each registered PROGID is named on standard output. On an error the messages go to\n\
standard error and the exit status is 1; a command line that is not understood gives\n\
exit status 2.\n" '' -- "$VBSUITE_BIN_DIR/vbregsvr" --help
expect "vbregsvr --help with more" 2 '' "vbregsvr: --help takes no arguments\nTry 'vbregsvr --help'.\n" -- \
    "$VBSUITE_BIN_DIR/vbregsvr" --help x.so
expect "vbregsvr without a ProgID" 2 '' "vbregsvr: x.so: no PROGID given\nTry 'vbregsvr --help'.\n" -- \
    "$VBSUITE_BIN_DIR/vbregsvr" x.so
expect "vbregsvr --local-server without its ProgID" 2 '' \
    "vbregsvr: --local-server takes a PROGRAM and a PROGID\nTry 'vbregsvr --help'.\n" -- \
    "$VBSUITE_BIN_DIR/vbregsvr" --local-server /bin/true

[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "all vbide command-line checks passed"

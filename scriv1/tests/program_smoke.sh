#!/bin/sh
# The program starts, registers its class, finds its entry in VB.INI and ends without a window;
# started by the host (-Embedding) it ends the same way until the host's wire exists.
set -u
bin="$VBSUITE_BIN_DIR/scriv1"
fail=0
mkdir -p "$VBSUITE_WINDIR"
printf '[Add-Ins32]\r\nScrivane.Connect=0\r\n' > "$VBSUITE_WINDIR/VB.INI"
[ -f "$VBSUITE_BIN_DIR/SCRIV1.HLP" ] || { echo "FAIL: SCRIV1.HLP is not beside the program"; fail=1; }
for args in "" "-Embedding"; do
    timeout 60 "$bin" $args; rc=$?
    [ $rc -eq 0 ] || { echo "FAIL: scriv1 $args ended with $rc"; fail=1; }
done
grep -rqi 'Scrivane.Connect' "$VBSUITE_HOME/config/registry" || { echo "FAIL: class not registered"; fail=1; }
grep -q 'Scrivane.Connect=0' "$VBSUITE_WINDIR/VB.INI" || { echo "FAIL: VB.INI entry changed"; fail=1; }
if command -v xvfb-run >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb timeout 60 xvfb-run -a "$bin"; rc=$?
    [ $rc -eq 0 ] || { echo "FAIL: scriv1 under Xvfb ended with $rc"; fail=1; }
fi
exit $fail

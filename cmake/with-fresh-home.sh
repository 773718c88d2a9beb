#!/bin/sh
# Runs a test with VBSUITE_HOME and the Windows folder in a temporary folder that is removed afterwards.
home=$(mktemp -d "${TMPDIR:-/tmp}/vbsuite-test.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT INT TERM
export VBSUITE_HOME="$home"
export VBSUITE_WINDIR="$home/windows"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$@"

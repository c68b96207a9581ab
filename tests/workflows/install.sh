#!/usr/bin/env bash
# The installer script that the local test server hands out. It installs nothing: it prints a
# line and records the file it ran from and that file's permission bits, so that a test sees
# that it ran, and from what kind of file. INSTALL_EXIT makes it fail with that status.
set -eu
echo "vesk installer: nothing to install from the local test server"
echo "$0 $(stat -c %a "$0")" >>"${HOME:-.}/installer-ran"
exit "${INSTALL_EXIT:-0}"

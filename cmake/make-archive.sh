#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the launcher's class-data archive by one run of the launcher that solves a small model.
#   make-archive.sh LAUNCHER MODEL
set -e
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
KESTROVAN_MAKE_ARCHIVE=1 "$1" solve --output "$work/result.json" "$2" >/dev/null

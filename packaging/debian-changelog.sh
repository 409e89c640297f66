#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes CHANGELOG.md in the form Debian keeps a native package's changelog:
#   debian-changelog.sh CHANGELOG.md MAINTAINER > changelog
# Each "## VERSION — YYYY-MM-DD" section becomes one entry; its "- " items
# become "* " items, their continuation lines follow indented.
set -eu
in=$1
maintainer=$2
awk -v who="$maintainer" '
  function close_entry() {
    if (version != "") {
      cmd = "LC_ALL=C date -u -R -d " day
      cmd | getline stamp
      close(cmd)
      printf "\n -- %s  %s\n", who, stamp
    }
  }
  /^## / {
    close_entry()
    if (started) printf "\n"
    started = 1
    version = $2
    day = $NF
    printf "tessarine (%s) unstable; urgency=medium\n\n", version
    next
  }
  version == "" { next }
  /^- / { sub(/^- /, ""); printf "  * %s\n", $0; next }
  /^  [^ ]/ { sub(/^ +/, ""); printf "    %s\n", $0; next }
  /^[^ ]/ && !/^#/ { printf "  * %s\n", $0 }
  END { close_entry() }
' "$in"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run.sh starts the program the build makes: the path it runs, taken
# below build/, is where the build puts the tessarine target.
#
#   run_script_program.sh RUN.sh PROGRAM BUILD_DIR
set -uo pipefail

script=$1
program=$2
build=$3

below=${program#"$build"/}
[ "$below" != "$program" ] || { echo "FAIL: $program is not below $build"; exit 1; }
# The word after exec is what the script starts.
started=$(sed -n 's/^[[:space:]]*exec[[:space:]]\{1,\}\([^[:space:]]*\).*/\1/p' "$script" | tail -n 1)
[ -n "$started" ] || { echo "FAIL: $script starts nothing with exec"; exit 1; }
if [ "$started" != "build/$below" ]; then
  echo "FAIL: $script starts $started; the build makes build/$below"
  exit 1
fi
echo "PASS"

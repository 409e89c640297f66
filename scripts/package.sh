#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a Release tree: build-package/tessarine_*.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARINE_BENCHMARKS=OFF >/dev/null
cmake --build build-package -j "$(nproc)"
(cd build-package && cpack)
ls build-package/tessarine_*.deb

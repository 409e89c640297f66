#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with a /dev/shm of its own when the system allows it (root,
# mount namespaces). The sound servers the tests start keep their server table
# and semaphores there; a server that dies uncleanly leaves its entry behind,
# and once the table's few slots are full no new server can start. A private
# /dev/shm per run keeps every run clean and leaves the user's servers alone.
if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null 2>&1 &&
   unshare -m --propagation private true 2>/dev/null; then
  exec unshare -m --propagation private sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"' sh "$@"
fi
exec "$@"

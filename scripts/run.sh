#!/usr/bin/env bash
# Installs what is missing, builds, prepares the databases if they are not there and
# starts the program. ORTELAN_DB_FOLDER chooses another database folder.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"
BIN="$ROOT/build/bin"
"$BIN/ortelan-setup" --db-folder "${ORTELAN_DB_FOLDER:-$BIN/Veri}"
exec "$BIN/ortelan" "$@"

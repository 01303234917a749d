#!/usr/bin/env bash
# Fails, naming the files, when a source file differs from what .clang-format makes of it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
if ! report="$(clang-format --dry-run --Werror "${files[@]}" 2>&1)"; then
  echo "Not formatted (run: clang-format -i <file>):" >&2
  grep -o '^[^:]*\.\(cpp\|h\):[0-9]*' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi
echo "Formatting: ${#files[@]} files as .clang-format wants them."

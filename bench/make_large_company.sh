#!/usr/bin/env bash
# Adds the company "BUYUK" (1,000 accounts, 200,000 movements, 100,000 of them on one
# account) to a database folder, to try the program on years of data:
#   bench/make_large_company.sh [DIR]    (default: build/bin/Veri, as scripts/run.sh uses)
# then log in with company BUYUK, user 1. Builds what the folder lacks first (ortelan-setup);
# never touches an existing company file. Embedded only: stop the program before running it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BIN="${ORTELAN_BIN:-$ROOT/build/bin}"
DIR="$(realpath -m "${1:-$BIN/Veri}")"
CODE=BUYUK
FILE="$DIR/$CODE.FDB"

if [ -e "$FILE" ]; then
  echo "$FILE zaten var; silmeden yeniden kurulmaz." >&2
  exit 1
fi
"$BIN/ortelan-setup" --db-folder "$DIR"

# The embedded engine's lock folder, as the program picks it for a normal user.
if [ ! -w /tmp/firebird ]; then
  export FIREBIRD_LOCK="/tmp/ortelan-fb-lock-$(id -u)"
  mkdir -p -m 700 "$FIREBIRD_LOCK"
fi
isql() { isql-fb -q -ch UTF8 -user SYSDBA -password x "$@"; }

cp --preserve=mode "$DIR/Bos_Data/DATA.FDB" "$FILE.kurulum"
echo "hareketler yazılıyor (birkaç dakika sürebilir)..."
isql "$FILE.kurulum" -i "$ROOT/bench/large_company.sql"
mv "$FILE.kurulum" "$FILE"
isql "$DIR/FIRMA.FDB" <<SQL
INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL)
VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), '$CODE', 'BÜYÜK VERİ DENEME', '$CODE');
COMMIT;
SQL
echo "şirket:      $CODE -> $FILE"

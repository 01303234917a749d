#!/usr/bin/env bash
# Runs a test program against a local Firebird server: starts the server when it is not
# running (and stops it afterwards), gives the program a database folder the server can
# write to and the administrator's password. Exits 77 (skipped) without a server.
set -uo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo -n"; fi
if [ ! -x /usr/sbin/fbguard ] || ! $SUDO true 2>/dev/null; then
  echo "no Firebird server or no rights to start it: skipped"
  exit 77
fi

listening() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

PIDFILE=/run/firebird3.0/ortelan-test-guard.pid
started=0
if ! listening; then
  $SUDO mkdir -p /run/firebird3.0
  $SUDO chown firebird:firebird /run/firebird3.0
  $SUDO su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever -pidfile $PIDFILE"
  started=1
  for _ in $(seq 50); do listening && break; sleep 0.2; done
  if ! listening; then echo "the Firebird server did not start"; exit 1; fi
fi

FOLDER=$(mktemp -d /tmp/ortelan-server-XXXXXX)
$SUDO chown firebird:firebird "$FOLDER"
$SUDO chmod 0777 "$FOLDER"
export ORTELAN_SERVER_FOLDER="$FOLDER"
ORTELAN_SERVER_PASSWORD=$($SUDO sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password)
export ORTELAN_SERVER_PASSWORD

"$@"
rc=$?

$SUDO rm -rf "$FOLDER"
if [ $started -eq 1 ]; then
  $SUDO kill "$($SUDO cat $PIDFILE)" 2>/dev/null
  $SUDO pkill -x firebird 2>/dev/null
fi
exit $rc

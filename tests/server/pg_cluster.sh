#!/usr/bin/env bash
# A throwaway PostgreSQL for the records server's tests and benchmark, in a folder of its
# own under /tmp: a unix socket in that folder, 127.0.0.1 on a free port, trust for local
# connections only (nothing here is reachable from outside the machine).
#
#   pg_cluster.sh init POINTER   makes and starts a cluster; writes its folder to POINTER
#   pg_cluster.sh stop POINTER   stops it (fast), keeping its data
#   pg_cluster.sh start POINTER  starts it again on the same port
#   pg_cluster.sh destroy POINTER  stops it and removes its folder and POINTER
#   pg_cluster.sh freeze POINTER [PID]  stops every process of it with SIGSTOP (a hung host),
#                                  but the backend PID when given (one connection that answers)
#   pg_cluster.sh thaw POINTER     lets them go on (SIGCONT)
#
# The cluster's folder holds uri (a libpq URI of the database "postgres", which tests
# copy to make their own databases) and port. initdb refuses root, so as root the
# cluster runs as an unprivileged user (FORTAKLYA_PG_USER, default nobody).
set -euo pipefail
command=${1:?init, stop, start or destroy}
pointer=${2:?the file that names the cluster folder}

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "pg_cluster: PostgreSQL is not installed (Debian package postgresql)" >&2
  exit 1
fi
owner=${FORTAKLYA_PG_USER:-nobody}
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

# A port nobody answers on; should another take it first, start fails and init tries again.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
}

start_cluster() {
  local dir=$1 port
  port=$(cat "$dir/port")
  # Durability is not what the tests check (fsync off); the benchmark turns it on with
  # FORTAKLYA_PG_FSYNC=on, as a real database would run.
  (cd "$dir" && as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=${FORTAKLYA_PG_FSYNC:-off} -c max_connections=200" \
    start >/dev/null)
}

case $command in
  init)
    dir=$(mktemp -d /tmp/fortaklya-pg.XXXXXX)
    chmod 755 "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown "$owner" "$dir"; fi
    (cd "$dir" && as_owner "$bin/initdb" -D "$dir/data" -U fortaklya --auth=trust -E UTF8 --locale=C.UTF-8 -N >/dev/null)
    echo "$dir" > "$pointer"
    for attempt in 1 2 3; do
      free_port > "$dir/port"
      if start_cluster "$dir"; then break; fi
      [ "$attempt" -lt 3 ] || { cat "$dir/log" >&2; exit 1; }
    done
    echo "postgresql://fortaklya@/postgres?host=$dir&port=$(cat "$dir/port")" > "$dir/uri"
    ;;
  start)
    start_cluster "$(cat "$pointer")"
    ;;
  stop)
    dir=$(cat "$pointer")
    (cd "$dir" && as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null)
    ;;
  destroy)
    [ -f "$pointer" ] || exit 0
    dir=$(cat "$pointer")
    if [ -f "$dir/data/postmaster.pid" ]; then
      (cd "$dir" && as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null) || true
      # Still there (pg_ctl could not be run, or timed out): end that postmaster by its pid.
      if [ -f "$dir/data/postmaster.pid" ]; then
        pid=$(head -n 1 "$dir/data/postmaster.pid")
        kill -KILL "$pid" 2>/dev/null || true
      fi
    fi
    case $dir in /tmp/fortaklya-pg.*) rm -rf "$dir" ;; esac
    rm -f "$pointer"
    ;;
  freeze | thaw)
    # The postmaster and its children (each of them leads a process group of its own).
    dir=$(cat "$pointer")
    pid=$(head -n 1 "$dir/data/postmaster.pid")
    if [ "$command" = freeze ]; then signal=STOP; else signal=CONT; kill -CONT "$pid"; fi
    spared=${3:-}
    for child in $(ps -o pid= --ppid "$pid"); do
      [ "$command" = freeze ] && [ "$child" = "$spared" ] && continue
      kill -"$signal" "$child" 2>/dev/null || true
    done
    if [ "$command" = freeze ]; then kill -STOP "$pid"; fi
    ;;
  *)
    echo "pg_cluster: unknown command $command" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# The records server's package over its life: the package of build/deb (or of the folder
# given) installed, upgraded, removed and purged by the real dpkg, with its real maintainer
# scripts and debhelper's real deb-systemd-helper and deb-systemd-invoke, in a scratch root
# of its own (the machine's /usr under an overlay, an empty dpkg database). Only systemd is
# played: a systemctl on PATH that keeps the service's state (running which program file,
# enabled or not) and what was done to it, and starts it the way the unit would (its
# state folder and database appear).
#
# Needs root or user namespaces (a mount namespace of its own); exits 77 (skipped) without.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
debs=$(cd "${1:-$root/build/deb}" && pwd)

if [ -z "${FORTAKLYA_LIFECYCLE_NAMESPACE:-}" ]; then
  export FORTAKLYA_LIFECYCLE_NAMESPACE=1
  if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(--map-root-user --map-auto); fi
  if unshare "${as_root[@]}" --mount true 2>/dev/null; then
    exec unshare "${as_root[@]}" --mount --propagation private "$0" "$debs"
  fi
  echo "test_lifecycle: SKIP: no mount namespace to be had (needs root, or user namespaces and uidmap)" >&2
  exit 77
fi

fail() { echo "test_lifecycle: FAIL: $*" >&2; exit 1; }
say() { echo "test_lifecycle: $*" >&2; }

server_deb=$(ls "$debs"/fortaklya-records_*.deb)
scratch=$(mktemp -d)
case_dir=
cleanup() {
  [ -z "$case_dir" ] || umount -R "$case_dir" 2>/dev/null || true
  rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT

probe="$scratch/probe"
mkdir -p "$probe/lower" "$probe/up" "$probe/work" "$probe/merged"
if ! { mount -t tmpfs tmpfs "$probe" && mkdir -p "$probe"/{lower,up,work,merged} &&
       mount -t overlay overlay -o "lowerdir=$probe/lower,upperdir=$probe/up,workdir=$probe/work" "$probe/merged"; } 2>/dev/null; then
  echo "test_lifecycle: SKIP: no tmpfs or overlay mounts to be had here" >&2
  exit 77
fi
umount -R "$probe"

# The unit, read from the package: the late database and the ordering.
dpkg-deb -x "$server_deb" "$scratch/unpacked"
unit_file=$(find "$scratch/unpacked" -name fortaklya-records.service)
[ -n "$unit_file" ] || fail "the package has no fortaklya-records.service"
unit_setting() { sed -n "s/^$1=//p" "$unit_file" | tail -1; }
while IFS='|' read -r key want why; do
  got=$(unit_setting "$key")
  [[ " $got " == *" $want "* ]] || fail "unit: $key=$got, want $want ($why)"
done <<'EOF'
After|postgresql.service|a PostgreSQL on this machine starts before the server
Restart|on-failure|a server that exits for its database is started again
RestartSec|5s|not at once, so a database coming up has time
StartLimitIntervalSec|0|never given up, however late the database
RestartPreventExitStatus|2|a bad command line is not retried
EOF
! grep -Eq '^(Wants|Requires|BindsTo|Requisite)=.*postgresql' "$unit_file" ||
  fail "the unit pulls in PostgreSQL; it only orders itself after it"

# The same package as the next version, for the upgrades.
dpkg-deb -R "$server_deb" "$scratch/next"
version=$(dpkg-deb -f "$server_deb" Version)
sed -i "s/^Version: .*/Version: $version+next/" "$scratch/next/DEBIAN/control"
dpkg-deb --root-owner-group -Znone -b "$scratch/next" "$scratch/next.deb" >/dev/null

# A root of its own: the machine's programs under an overlay (nothing written reaches
# them), empty /etc, /var and /run, and a systemd that only records.
fresh_root() {
  [ -z "$case_dir" ] || umount -R "$case_dir"
  case_dir="$scratch/case$1"
  mkdir -p "$case_dir"
  # On a tmpfs of its own: an overlay cannot keep its changes on every file system.
  mount -t tmpfs tmpfs "$case_dir"
  r="$case_dir/root"
  mkdir -p "$r" "$case_dir/up" "$case_dir/work"
  mkdir -p "$r"/{usr,etc/systemd/system,var/lib/dpkg/info,var/lib/dpkg/updates,var/lib/dpkg/triggers,var/log,run/systemd/system,tmp,dev,pkgs,stubs}
  mount -t overlay overlay -o "lowerdir=/usr,upperdir=$case_dir/up,workdir=$case_dir/work" "$r/usr"
  for d in bin sbin lib lib32 lib64 libx32; do
    if [ -L "/$d" ]; then ln -s "$(readlink "/$d")" "$r/$d"; fi
  done
  for d in bin sbin lib lib64; do
    if [ -d "/$d" ] && [ ! -L "/$d" ]; then mkdir -p "$r/$d" && mount --bind -o ro "/$d" "$r/$d"; fi
  done
  for dev in null zero urandom; do touch "$r/dev/$dev" && mount --bind "/dev/$dev" "$r/dev/$dev"; done
  # Containers often refuse every service start through policy-rc.d; this root does not.
  rm -f "$r/usr/sbin/policy-rc.d"
  printf 'root:x:0:0:root:/root:/bin/sh\n' >"$r/etc/passwd"
  printf 'root:x:0:\n' >"$r/etc/group"
  printf 'passwd: files\ngroup: files\nshadow: files\n' >"$r/etc/nsswitch.conf"
  touch "$r/var/lib/dpkg/status" "$r/var/lib/dpkg/available"
  cp "$server_deb" "$r/pkgs/this.deb"
  cp "$scratch/next.deb" "$r/pkgs/next.deb"
  install -m 755 "$here/lifecycle-systemctl" "$r/stubs/systemctl"
  command -v systemd-sysusers >/dev/null || install -m 755 "$here/lifecycle-sysusers" "$r/stubs/systemd-sysusers"
}
in_root() { chroot "$r" /usr/bin/env -i PATH=/stubs:/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }
dpkg_do() { in_root dpkg --force-depends "$@" >>"$r/var/log/dpkg.out" 2>&1 || fail "$name: dpkg $* failed: $(cat "$r/var/log/dpkg.out")"; }
admin() { in_root systemctl "$@"; }

# What happened to the service, its program and its database.
service_state() {
  local active=$r/var/lib/systemctl-stub/active program=$r/usr/bin/fortaklya-records
  if [ ! -f "$active" ]; then echo stopped
  elif [ ! -e "$program" ]; then echo "running a deleted program"
  elif [ "$(cat "$active")" = "$(stat -c %i "$program")" ]; then echo running
  else echo "running the replaced program"
  fi
}
database_state() { [ -e "$r/var/lib/fortaklya-records/records.sqlite3" ] && echo kept || echo none; }
options_state() {
  local f=/etc/default/fortaklya-records
  [ -e "$r$f" ] && in_root stat -c '%a %U:%G' "$f" || echo none
}

# name | before | what dpkg does | the service after | its database | the options file
n=0
while IFS='|' read -r name before action want_service want_database want_options; do
  n=$((n + 1))
  fresh_root "$n"
  case $before in
    nothing) ;;
    installed) dpkg_do -i /pkgs/this.deb ;;
    running) dpkg_do -i /pkgs/this.deb; admin enable --now fortaklya-records.service ;;
    started-by-hand) dpkg_do -i /pkgs/this.deb; admin start fortaklya-records.service ;;
    removed-while-running) dpkg_do -i /pkgs/this.deb; admin enable --now fortaklya-records.service; dpkg_do -r fortaklya-records ;;
    options-chosen-by-admin)
      dpkg_do -i /pkgs/this.deb
      in_root dpkg-statoverride --update --add root root 0600 /etc/default/fortaklya-records ;;
    *) fail "unknown case start $before" ;;
  esac
  case $action in
    install) dpkg_do -i /pkgs/this.deb ;;
    upgrade) dpkg_do -i /pkgs/next.deb ;;
    remove) dpkg_do -r fortaklya-records ;;
    purge) dpkg_do -P fortaklya-records ;;
    *) fail "unknown action $action" ;;
  esac
  log=$(cat "$r/var/lib/systemctl-stub/log" 2>/dev/null || true)
  got=$(service_state)
  [ "$got" = "$want_service" ] || fail "$name: the service is $got, want $want_service; systemctl saw: $log"
  ! grep -q "after its program had gone\|after its database had gone" <<<"$log" ||
    fail "$name: the service was stopped too late: $log"
  [ "$(database_state)" = "$want_database" ] || fail "$name: the database is $(database_state), want $want_database"
  [ "$(options_state)" = "$want_options" ] || fail "$name: the options file is $(options_state), want $want_options"
  say "ok: $name"
done <<'EOF'
installed afresh: nothing starts, the options file is closed to others|nothing|install|stopped|none|640 root:fortaklya-records
upgraded while running: restarted with the new program|running|upgrade|running|kept|640 root:fortaklya-records
upgraded while started by hand, not enabled: restarted too|started-by-hand|upgrade|running|kept|640 root:fortaklya-records
upgraded while stopped: stays stopped|installed|upgrade|stopped|none|640 root:fortaklya-records
removed while running: stopped before its program goes, database kept|running|remove|stopped|kept|640 root:fortaklya-records
purged while running: stopped first, then the database and options go|running|purge|stopped|none|none
purged after a remove: the database goes|removed-while-running|purge|stopped|none|none
options given other modes by the administrator: kept over an upgrade|options-chosen-by-admin|upgrade|stopped|none|600 root:root
EOF
say "ok: the records server's package over its life"

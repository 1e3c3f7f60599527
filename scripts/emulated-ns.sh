#!/usr/bin/env bash
# Runs a command in a private user namespace (user and group IDs mapped 1:1, so root stays root)
# with a private mount namespace, where the kernel runs every i386 ELF program through the given
# qemu-i386. The registration lives in the namespace's own binfmt_misc (Linux 6.7 and later give
# each user namespace one): nothing is registered or mounted on the machine itself, and it all
# vanishes with the command's last process. The F flag makes the kernel open qemu at
# registration, so that it also runs programs inside a chroot that does not hold it.
#
#   scripts/emulated-ns.sh QEMU_I386 COMMAND [ARGS...]
set -u
[ $# -ge 2 ] || { echo "usage: $0 QEMU_I386 COMMAND [ARGS...]" >&2; exit 2; }

if [ -z "${HV_EMULATED_NS:-}" ]; then
  # The new namespace's ID maps can only be written from outside it: the child stops itself
  # until they are there.
  HV_EMULATED_NS=1 unshare --user --mount --propagation private \
    sh -c 'kill -STOP $$; exec "$@"' sh "$0" "$@" &
  child=$!
  until grep -q '^State:[[:space:]]*T' "/proc/$child/status" 2>/dev/null; do
    kill -0 "$child" 2>/dev/null || { wait "$child"; exit $?; }
    sleep 0.01
  done
  echo "0 0 4294967295" > "/proc/$child/uid_map" && echo "0 0 4294967295" > "/proc/$child/gid_map" ||
    { kill -KILL "$child"; echo "emulated-ns: cannot map the namespace's IDs" >&2; exit 1; }
  kill -CONT "$child"
  trap 'kill -TERM "$child" 2>/dev/null' INT TERM
  wait "$child"
  exit $?
fi
unset HV_EMULATED_NS

qemu=$1
shift
[ -x "$qemu" ] || { echo "emulated-ns: $qemu is missing" >&2; exit 1; }
binfmt=/proc/sys/fs/binfmt_misc
mount -t binfmt_misc binfmt_misc "$binfmt" ||
  { echo "emulated-ns: no binfmt_misc of its own in a user namespace (Linux 6.7 or later needed)" >&2
    exit 1; }
# i386 executables and shared objects (ELF class 32, little-endian, machine 3), as qemu registers them.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
# It stays mounted: the registration lasts as long as the mount.
printf ':hv-i386:M::%s:%s:%s:F' "$magic" "$mask" "$qemu" > "$binfmt/register" ||
  { echo "emulated-ns: cannot register $qemu for i386 programs" >&2; exit 1; }
exec "$@"

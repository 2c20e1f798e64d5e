#!/usr/bin/env bash
# Lets this machine run 32-bit Windows programs. Wine's 32-bit loader is an
# i386 ELF program, which this x86-64 kernel refuses to exec, so binfmt_misc
# hands i386 ELF programs to qemu-i386: mounted when it is not, the handler
# registered with the F flag (qemu is opened at registration, so the handler
# works in any mount namespace). Ends with the loader started as a check.
# Exits 1 with one line saying why when 32-bit Windows programs cannot run.
# Usage: tools/win32-exec.sh [--renew] (--renew registers the handler again,
# after qemu-i386 was replaced).
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
binfmt=/proc/sys/fs/binfmt_misc
handler=$binfmt/zun-i386
loader=/usr/lib/wine/wine
qemu=/usr/bin/qemu-i386
# An i386 ELF executable or shared object; the mask ignores the OS/ABI byte.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

fail() {
  echo "win32 flavour: cannot run 32-bit Windows programs: $1" >&2
  exit 1
}
as_root() { $SUDO "$@" 2>/dev/null; }
loader_starts() { "$loader" --version >/dev/null 2>&1; }

[ -x "$loader" ] || fail "$loader is missing (Debian package wine32:i386)"
[ -x "$qemu" ] || fail "$qemu is missing (Debian package qemu-user)"
if [ "${1:-}" = --renew ] && [ -e "$handler" ]; then
  echo -1 | as_root tee "$handler" >/dev/null || fail "no permission to remove $handler"
fi
loader_starts && exit 0

if ! mountpoint -q "$binfmt"; then
  [ -d "$binfmt" ] || fail "this kernel has no binfmt_misc ($binfmt is missing)"
  as_root mount -t binfmt_misc binfmt_misc "$binfmt" || fail "cannot mount binfmt_misc on $binfmt (no permission)"
fi
if [ ! -e "$handler" ]; then
  printf ':zun-i386:M::%s:%s:%s:F' "$magic" "$mask" "$qemu" | as_root tee "$binfmt/register" >/dev/null ||
    fail "cannot register the i386 handler in $binfmt (no permission)"
fi
loader_starts || fail "$loader does not start through $handler"

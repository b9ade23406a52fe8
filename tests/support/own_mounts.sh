# SPDX-License-Identifier: GPL-3.0-or-later
# A test that mounts something (a small tmpfs) does it in a mount namespace
# of its own: no one else sees the mount, and it goes when the test ends,
# however it ends. Sourced first, before test_cleanup.sh:
#   in_own_mount_namespace SCRIPT ARGS...
#                    runs the script again in a namespace of its own (the
#                    run inside goes on at once); exits 77 (skipped) where
#                    none can be made
in_own_mount_namespace() {
  [ -z "${TARN_OWN_MOUNTS:-}" ] || return 0
  if [ "$(id -u)" -ne 0 ] || ! command -v unshare > /dev/null; then
    echo "SKIPPED: a mount namespace of the test's own needs root and unshare (Debian package util-linux)"
    exit 77
  fi
  if ! unshare --mount --propagation private true 2> /dev/null; then
    echo "SKIPPED: mount namespaces cannot be made here"
    exit 77
  fi
  TARN_OWN_MOUNTS=1 exec unshare --mount --propagation private "$@"
}

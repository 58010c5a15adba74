#!/usr/bin/env bash
# Makes a brand-new Debian 12 root (debootstrap minbase) for checks that must
# start from nothing, and runs commands inside it.
#   debian-root.sh create DIR          a fresh root in DIR (DIR must not exist)
#   debian-root.sh run DIR CMD [ARG..] CMD as root inside DIR, with /proc, /sys,
#                                      /dev and /dev/pts mounted for its length
#   debian-root.sh remove DIR          unmount whatever is left and delete DIR
# Needs root (or sudo) and debootstrap, which it installs when missing.
set -euo pipefail

mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

unmount_all() {
    local dir=$1 mnt
    # Deepest first, so /dev/pts goes before /dev.
    for mnt in $(awk -v d="$dir/" 'index($2, d) == 1 { print $2 }' /proc/mounts | sort -r); do
        "${sudo_cmd[@]}" umount -l "$mnt" || true
    done
}

create() {
    local dir=$1
    [[ ! -e "$dir" ]] || { echo "debian-root.sh: $dir exists already" >&2; exit 1; }
    if ! command -v debootstrap >/dev/null; then
        echo "== installing debootstrap"
        "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap
    fi
    echo "== debootstrap --variant=minbase bookworm $dir"
    "${sudo_cmd[@]}" debootstrap --variant=minbase bookworm "$dir" "$mirror"
    # The same archive sections a Debian 12 machine has.
    "${sudo_cmd[@]}" tee "$dir/etc/apt/sources.list" >/dev/null <<LIST
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security} bookworm-security main
LIST
    "${sudo_cmd[@]}" cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
}

run() {
    root_dir=$1
    local dir=$1
    shift
    [[ -d "$dir/etc" ]] || { echo "debian-root.sh: no root in $dir" >&2; exit 1; }
    trap 'unmount_all "$root_dir"' EXIT
    "${sudo_cmd[@]}" mount -t proc proc "$dir/proc"
    "${sudo_cmd[@]}" mount -t sysfs sys "$dir/sys"
    "${sudo_cmd[@]}" mount --bind /dev "$dir/dev"
    # What is mounted below the root's /dev stays there: without this, on a
    # host whose mounts are shared (systemd's default) it would also appear
    # over the host's /dev/pts and /dev/shm.
    "${sudo_cmd[@]}" mount --make-private "$dir/dev"
    "${sudo_cmd[@]}" mount -t devpts devpts "$dir/dev/pts" -o newinstance,ptmxmode=0666 2>/dev/null ||
        "${sudo_cmd[@]}" mount --bind /dev/pts "$dir/dev/pts"
    # Shared memory for everyone, as on a machine (a bind of /dev leaves the
    # host's /dev/shm mount behind): Wayland compositors and clients need it.
    "${sudo_cmd[@]}" mount -t tmpfs -o mode=1777,nosuid,nodev shm "$dir/dev/shm"
    "${sudo_cmd[@]}" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" chroot "$dir" "$@"
}

remove() {
    local dir=$1
    unmount_all "$dir"
    "${sudo_cmd[@]}" rm -rf --one-file-system "$dir"
}

case "${1:-}" in
    create | run | remove)
        [[ $# -ge 2 ]] || { echo "usage: $0 create|run|remove DIR [CMD...]" >&2; exit 2; }
        "$@" ;;
    *) echo "usage: $0 create|run|remove DIR [CMD...]" >&2; exit 2 ;;
esac

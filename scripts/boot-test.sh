#!/usr/bin/env bash
# The clock on a booted Debian, as a station that installs the package and enables the console
# unit has it: builds the package, makes a Debian root file system from this machine's own package
# source (mmdebstrap, cached under build/boot/), boots it under QEMU (KVM where it works, else
# TCG) with the stock kernel and no `quiet`, and reads the screen back through QEMU's monitor
# (screendump) while an agent on the second serial line runs commands in the guest:
#   - the package installs with its dependencies; `systemctl enable --now stnclock@pi`, for a user
#     with a station file, puts the period picture on the whole screen: the rows above the time
#     equal the golden picture's scaled to the screen, black beside it;
#   - a kernel message written to the console leaves the picture whole; Ctrl+Alt+F2 shows tty2,
#     Ctrl+Alt+F1 the picture again;
#   - the clock killed is back within the unit's restart time; `systemctl stop` leaves the unit
#     inactive, not failed;
#   - a user without a station file gets the form on tty1, typed into through the VM's keyboard,
#     and then the clock;
#   - the terminal display (STN_DISPLAY=terminal) repairs a kernel message within a minute;
#   - after a reboot the picture comes up by itself; the times to it are printed.
# Needs root (the root file system's owners) and the packages of scripts/packages-boot.txt; skips
# with the reason otherwise (exit code 77).
# Usage: scripts/boot-test.sh [BUILD_DIR]   (a built release tree; built here when not given)
# STN_BOOT_GPU=virtio shows the screen through virtio-gpu (a device that copies the buffer, told
# of each change) in place of the standard VGA adapter (bochs: the buffer is the adapter's).
# STN_BOOT_SIZE=1920x1080 gives the adapter that preferred mode (1280x800 otherwise).
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "boot test: FAIL: $*" >&2
    if [[ -f ${work-}/console.log ]]; then
        echo "--- the guest's serial console, last lines:" >&2
        tail -n 30 "$work/console.log" >&2
    fi
    exit 1
}

[[ $(id -u) -eq 0 ]] || skip "the root file system is made as root (its files' owners)"
"$source_dir/scripts/install-deps.sh" --boot >&2 ||
    skip "the boot test's packages (scripts/packages-boot.txt) cannot be installed"

if [[ $# -ge 1 ]]; then
    build_dir="$(cd "$1" && pwd)"
else
    (cd "$source_dir" && cmake --preset release >/dev/null && cmake --build --preset release -j 6)
    build_dir="$source_dir/build/release"
fi
checker="$build_dir/bin/window_picture_check"
[[ -x $checker ]] || fail "no $checker: build the tree first"
golden="$source_dir/docs/screenshots/stnclock-vga.png"
station_file="$source_dir/docs/example/CALLSIGN.CFG"
# The golden screen's rows above the time, which the time's moving leaves alone.
banner_rows=(0 229)
restart_seconds="$(sed -n 's/^RestartSec=//p' "$source_dir/packaging/stnclock@.service")"

work="$(mktemp -d)"
qemu_pid=""
cleanup() {
    if [[ -n $qemu_pid ]]; then kill "$qemu_pid" 2>/dev/null || true; fi
    if [[ -n ${AGENT_PID-} ]]; then kill "$AGENT_PID" 2>/dev/null || true; fi
    if [[ -n ${KEEP_WORK-} ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# The package, as the release tree makes it.
mkdir "$work/package"
(cd "$build_dir" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log") ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
cp "$work"/cpack/*.deb "$work/package/"
deb="$(echo "$work"/package/*.deb)"

# The root file system: a minimal Debian of this machine's release with systemd, the stock kernel,
# the package's dependencies (the first of each choice), two users and the test's agent. Made
# again only when one of those changes.
codename="$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)"
sources=/etc/apt/sources.list.d/debian.sources
[[ -f $sources ]] || sources=/etc/apt/sources.list
[[ -f $sources ]] || skip "this machine names no package source"
dependencies="$(dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g' |
    grep -v '^$' | sort -u | paste -sd, -)"
includes="systemd-sysv,udev,kmod,linux-image-amd64,$dependencies"

cat >"$work/agent" <<'AGENT'
#!/bin/bash
# Runs each line the host sends on the second serial line, answering with its output and
# "END <status>".
stty raw -echo 115200
echo READY
while IFS= read -r line; do
    bash -c "$line" </dev/null 2>&1
    echo "END $?"
done
AGENT
cat >"$work/agent.service" <<'UNIT'
[Unit]
Description=The boot test's agent on the second serial line
After=systemd-user-sessions.service
[Service]
ExecStart=/usr/local/sbin/boot-test-agent
StandardInput=tty
StandardOutput=tty
TTYPath=/dev/ttyS1
[Install]
WantedBy=multi-user.target
UNIT

recipe="$(printf '%s\n' "$codename" "$includes" | cat - "$sources" "$work/agent" \
    "$work/agent.service" "$station_file" | sha256sum | cut -c1-16)"
cache="$source_dir/build/boot/$recipe"
if [[ ! -f $cache/root.img ]]; then
    echo "boot test: making the root file system ($codename) in $cache"
    rm -rf "$cache"
    mkdir -p "$cache"
    tree="$work/tree"
    # The hooks' $1 is the new root, as mmdebstrap's own shell gives it.
    # shellcheck disable=SC2016
    mmdebstrap --quiet --variant=minbase --include="$includes" \
        --customize-hook='echo stnclock-boot >"$1/etc/hostname"' \
        --customize-hook='echo "/dev/vda / ext4 rw 0 1" >"$1/etc/fstab"' \
        --customize-hook='chroot "$1" useradd --create-home --shell /bin/bash pi' \
        --customize-hook='chroot "$1" useradd --create-home --shell /bin/bash fresh' \
        --customize-hook='mkdir -p "$1/home/pi/.config/stnclock"' \
        --customize-hook="upload '$station_file' /home/pi/.config/stnclock/CALLSIGN.CFG" \
        --customize-hook='chroot "$1" chown -R pi:pi /home/pi/.config' \
        --customize-hook="upload '$work/agent' /usr/local/sbin/boot-test-agent" \
        --customize-hook='chmod 755 "$1/usr/local/sbin/boot-test-agent"' \
        --customize-hook="upload '$work/agent.service' /etc/systemd/system/boot-test-agent.service" \
        --customize-hook='systemctl --root="$1" enable boot-test-agent.service' \
        "$codename" "$tree" "$sources" || fail "mmdebstrap could not make the root file system"
    cp "$tree"/boot/vmlinuz-* "$cache/vmlinuz"
    cp "$tree"/boot/initrd.img-* "$cache/initrd.img"
    mke2fs -q -t ext4 -L root -d "$tree" "$cache/root.img.new" 3G ||
        fail "mke2fs could not make the root file system's image"
    rm -rf "$tree"
    mv "$cache/root.img.new" "$cache/root.img"
fi

# The guest writes on a copy of the image; the cached one stays as made.
qemu-img create -q -f qcow2 -b "$cache/root.img" -F raw "$work/disk.qcow2"
# STN_BOOT_SIZE=WIDTHxHEIGHT makes that the adapter's preferred mode (its EDID's first).
size=${STN_BOOT_SIZE-}
[[ -z $size || $size =~ ^[0-9]+x[0-9]+$ ]] || fail "STN_BOOT_SIZE is WIDTHxHEIGHT, not $size"
mode=${size:+,xres=${size%x*},yres=${size#*x}}
if [[ ${STN_BOOT_GPU-} == virtio ]]; then
    gpu=(-vga none -device "virtio-gpu-pci$mode")
elif [[ -n $mode ]]; then
    gpu=(-vga none -device "VGA$mode")
else
    gpu=(-vga std)
fi
# Usage: start_vm ACCELERATOR CPU   Starts the VM; false when QEMU ends within its first seconds.
start_vm() {
    rm -f "$work/agent.sock" "$work/monitor.sock"
    qemu-system-x86_64 -machine q35 -accel "$1" -cpu "$2" -smp 2 -m 1024 \
        -kernel "$cache/vmlinuz" -initrd "$cache/initrd.img" \
        -append "root=/dev/vda rw console=ttyS0,115200 console=tty0" \
        -drive "file=$work/disk.qcow2,if=virtio,format=qcow2" \
        -virtfs "local,path=$work/package,mount_tag=package,security_model=none,readonly=on" \
        "${gpu[@]}" -display none -nic none \
        -serial "file:$work/console.log" \
        -chardev "socket,id=agent,path=$work/agent.sock,server=on,wait=off" \
        -serial chardev:agent -monitor "unix:$work/monitor.sock,server=on,wait=off" \
        2>"$work/qemu.log" &
    qemu_pid=$!
    local _
    for _ in $(seq 50); do
        kill -0 "$qemu_pid" 2>/dev/null || { qemu_pid="" && return 1; }
        [[ -S $work/agent.sock && -S $work/monitor.sock ]] && return 0
        sleep 0.1
    done
    return 0
}
started=$SECONDS
# Whether the kernel has written on the serial console within 20 seconds: under KVM in a VM of
# its own (nested) the kernel can hang before its first line.
kernel_talks() {
    local _
    for _ in $(seq 100); do
        [[ -s $work/console.log ]] && return 0
        sleep 0.2
    done
    return 1
}
accelerator=KVM
if ! { [[ -r /dev/kvm && -w /dev/kvm ]] && start_vm kvm host && kernel_talks; }; then
    if [[ -n $qemu_pid ]]; then
        kill "$qemu_pid"
        wait "$qemu_pid" 2>/dev/null || true
        echo "boot test: the kernel hangs under KVM here: TCG"
    fi
    accelerator=TCG
    rm -f "$work/console.log"
    start_vm tcg max || { cat "$work/qemu.log" >&2; fail "QEMU did not start"; }
fi
coproc AGENT { socat - "UNIX-CONNECT:$work/agent.sock"; }
# The coprocess's own descriptors are not there in subshells (command substitutions, pipes): the
# line to the agent is 7 (to it) and 8 (from it).
exec 7>&"${AGENT[1]}" 8<&"${AGENT[0]}"

# Waits for the agent's first line after a boot.
wait_for_agent() {
    local line
    while IFS= read -r -t 300 line <&8; do
        [[ ${line%$'\r'} == READY ]] && return 0
    done
    fail "the guest's agent never came up"
}

# Usage: guest COMMAND   Runs one line of shell in the guest: its output, and its status.
guest() {
    printf '%s\n' "$1" >&7
    local line
    while IFS= read -r -t 120 line <&8; do
        line=${line%$'\r'}
        if [[ $line =~ ^END\ ([0-9]+)$ ]]; then
            return "${BASH_REMATCH[1]}"
        fi
        printf '%s\n' "$line"
    done
    fail "the guest did not answer: $1"
}

# Usage: monitor COMMAND   Its answer on standard output.
monitor() {
    printf '%s\n' "$1" | socat -t 2 - "UNIX-CONNECT:$work/monitor.sock"
}

# Reads the screen back into $work/screen.ppm; false when QEMU wrote none.
screendump() {
    rm -f "$work/screen.ppm"
    monitor "screendump $work/screen.ppm" >/dev/null
    [[ -s $work/screen.ppm ]]
}

# Whether the screen shows the golden picture's banner, scaled and centred, black beside it.
picture_shown() {
    screendump && "$checker" --rows "${banner_rows[@]}" "$work/screen.ppm" "$golden" \
        >"$work/check.log" 2>&1
}

# Usage: wait_for_picture WHAT SECONDS   Sets `waited` to the seconds it took.
wait_for_picture() {
    local what=$1 limit=$2 begun=$EPOCHREALTIME
    while ! picture_shown; do
        if (($(elapsed_ms "$begun") > limit * 1000)); then
            cp "$work/screen.ppm" "$source_dir/build/boot/last-screen.ppm" 2>/dev/null || true
            fail "$what: no picture within $limit s ($(head -c 300 "$work/check.log"));" \
                "the screen is in build/boot/last-screen.ppm"
        fi
        sleep 0.2
    done
    waited="$(seconds_since "$begun")"
}

elapsed_ms() {
    local now=$EPOCHREALTIME
    echo $(((${now/./} - ${1/./}) / 1000))
}

seconds_since() {
    local ms
    ms="$(elapsed_ms "$1")"
    printf '%d.%01d' $((ms / 1000)) $((ms % 1000 / 100))
}

# The text on tty1, as the kernel holds it.
console_text() {
    guest "cat /dev/vcs1; echo" | tr -s " "
}

# Usage: wait_for_console_text WHAT PATTERN SECONDS
wait_for_console_text() {
    local _
    for _ in $(seq $(($3 * 5))); do
        console_text | grep -Eq -- "$2" && return 0
        sleep 0.2
    done
    fail "$1: tty1 never showed /$2/: $(console_text)"
}

# Types on the VM's keyboard: letters, digits, spaces and '-', then Enter.
type_line() {
    local text=$1 i character key
    for ((i = 0; i < ${#text}; i++)); do
        character=${text:i:1}
        case $character in
            ' ') key=spc ;;
            -) key=minus ;;
            [A-Z]) key="shift-${character,,}" ;;
            *) key=$character ;;
        esac
        monitor "sendkey $key" >/dev/null
    done
    monitor "sendkey ret" >/dev/null
}

# The unit's state and result, as "inactive success".
unit_state() {
    echo "$(guest "systemctl show -p ActiveState --value $1") $(guest "systemctl show -p Result --value $1")"
}

wait_for_agent
echo "boot test: the guest is up after $((SECONDS - started)) s ($accelerator)"

guest "mount -t 9p -o trans=virtio,version=9p2000.L,ro package /mnt && dpkg -i /mnt/*.deb" \
    >"$work/dpkg.log" || { cat "$work/dpkg.log" >&2; fail "the package does not install"; }
echo "boot test: the package installs with its dependencies"

guest "systemctl enable --now stnclock@pi" >/dev/null || fail "the unit does not start"
wait_for_picture "first start" 30
echo "boot test: the period picture on the whole screen ${waited} s after the unit's start"
start_seconds=$waited
screen_size="$(head -c 20 "$work/screen.ppm" | sed -n 2p | tr ' ' x)"
# Powers the guest off and waits for QEMU's end (a minute at most).
power_off() {
    # The agent ends with the guest and never answers this.
    printf '%s\n' "systemctl poweroff" >&7
    local _
    for _ in $(seq 300); do
        kill -0 "$qemu_pid" 2>/dev/null || break
        sleep 0.2
    done
    ! kill -0 "$qemu_pid" 2>/dev/null || fail "the guest did not power off"
}

clock_memory() {
    guest "grep -E 'VmHWM|VmRSS' /proc/\$(systemctl show -p MainPID --value stnclock@pi)/status" |
        tr -s ' \t' ' ' | paste -sd, -
}
echo "boot test: the clock at ${screen_size}: $(clock_memory)"
# STN_BOOT_MEMORY_ONLY=1 (the memory benchmark): the clock's memory again once it has drawn a few
# seconds' times, and no further cases.
if [[ -n ${STN_BOOT_MEMORY_ONLY-} ]]; then
    sleep 10
    echo "boot test: the clock at ${screen_size} after 10 s more: $(clock_memory)"
    power_off
    exit 0
fi

guest "echo '<2>boot test: a kernel message on the console' >/dev/kmsg"
sleep 1
picture_shown || fail "a kernel message spoilt the picture ($(cat "$work/check.log"))"
guest "dmesg | grep -q 'boot test: a kernel message'" || fail "the kernel message was not written"
echo "boot test: a kernel message on the console leaves the picture whole"

# Another console and back, on the VM's keyboard: the clock lets the device go to the kernel's
# console there, and takes it again.
monitor "sendkey ctrl-alt-f2" >/dev/null
for _ in $(seq 50); do
    [[ "$(guest "cat /sys/class/tty/tty0/active")" == tty2 ]] && ! picture_shown && break
    sleep 0.2
done
[[ "$(guest "cat /sys/class/tty/tty0/active")" == tty2 ]] || fail "Ctrl+Alt+F2 did not switch"
! picture_shown || fail "the picture stayed on the screen on tty2"
monitor "sendkey ctrl-alt-f1" >/dev/null
wait_for_picture "back on tty1" 10
echo "boot test: switched to tty2 the screen is its own; back on tty1 the picture after ${waited} s"

main_pid="$(guest "systemctl show -p MainPID --value stnclock@pi")"
guest "kill -KILL $main_pid"
wait_for_picture "after the clock was killed" $((restart_seconds + 10))
new_pid="$(guest "systemctl show -p MainPID --value stnclock@pi")"
[[ $new_pid != "$main_pid" && $new_pid != 0 ]] || fail "the clock was not started again"
echo "boot test: the clock killed is back on the screen after ${waited} s (RestartSec=$restart_seconds)"

guest "systemctl stop stnclock@pi"
state="$(unit_state stnclock@pi)"
[[ $state == "inactive success" ]] || fail "after systemctl stop the unit is \"$state\""
! picture_shown || fail "the picture stayed on the screen after the stop"
echo "boot test: systemctl stop leaves the unit inactive, not failed, and the console's text"

guest "systemctl start stnclock@fresh"
wait_for_console_text "a user without a station file" 'ENTER YOUR CALLSIGN' 30
type_line q1abc
wait_for_console_text "the form" 'ENTER YOUR CLASS' 10
type_line g
wait_for_console_text "the form" 'ENTER A COMMENT' 10
type_line "Portable station"
wait_for_console_text "the form" 'HOURS TO UTC' 10
type_line -5
wait_for_console_text "the form" 'IS THIS OK' 10
type_line y
wait_for_picture "once the form was answered" 30
guest "systemctl stop stnclock@fresh"
echo "boot test: a user without a station file gets the form on tty1, and then the clock"

# The terminal display on the console: what the kernel printed is gone within a minute. At the
# console's 160x50 the heading is drawn in blocks; the comment stays the terminal's characters.
drop_in=/run/systemd/system/stnclock@pi.service.d
guest "mkdir -p $drop_in && printf '[Service]\nEnvironment=STN_DISPLAY=terminal\n' >$drop_in/terminal.conf && systemctl daemon-reload && systemctl start stnclock@pi"
wait_for_console_text "the terminal display" 'Portable station' 30
guest "echo '<2>boot test: printed over the cells' >/dev/kmsg"
wait_for_console_text "the kernel message" 'printed over the cells' 5
begun=$EPOCHREALTIME
for _ in $(seq 70); do
    ! console_text | grep -q 'printed over the cells' && break
    sleep 1
done
console_text | grep -q 'printed over the cells' && fail "the kernel message stayed over the cells"
console_text | grep -q 'Portable station' || fail "the repaired screen lost its text"
echo "boot test: the terminal display repaired the kernel message after $(seconds_since "$begun") s"
guest "systemctl stop stnclock@pi && rm -r $drop_in && systemctl daemon-reload"

# From boot: the unit enabled above brings the picture up by itself.
printf '%s\n' "systemctl reboot" >&7
wait_for_agent
wait_for_picture "after the reboot" 120
boot_seconds="$(guest "cut -d' ' -f1 /proc/uptime")"
state="$(unit_state stnclock@pi)"
[[ $state == "active success" ]] || fail "after the reboot the unit is \"$state\""
echo "boot test: after a reboot the picture is on the screen ${boot_seconds} s after the kernel's start"

power_off
qemu_pid=""
echo "boot test: $accelerator; the picture ${start_seconds} s after the unit's start, ${boot_seconds} s after the kernel's"
echo PASS

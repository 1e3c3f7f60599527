#!/usr/bin/env bash
# make demo (after make build): packs the sample product Marrowgate into three disk folders and
# runs the installer under Wine, as on a machine with one floppy drive.
#
# The installer reads every volume from the folder it was started from, so the demo starts it
# from a "drive" folder, build/demo/drive, that holds disk 1's files. Changing the disk means
# copying the next disk's files into that folder before answering the installer's prompt.
#
#   scripts/demo.sh            with $DISPLAY: you drive the installer on your screen;
#                              without (or DEMO_HEADLESS=1): it is driven on a private virtual
#                              screen, screenshots of every stage go to build/demo/*.png
#   scripts/demo.sh insert N   "insert" disk N: copy build/demo/disks/diskN/* into the drive
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
demo=$top/build/demo
drive=$demo/drive
disks=$demo/disks

if [ "${1:-}" = insert ]; then
  n=${2:?usage: $0 insert N}
  [ -d "$disks/disk$n" ] || { echo "demo: there is no disk $n in $disks" >&2; exit 1; }
  cp "$disks/disk$n"/* "$drive"/
  echo "demo: disk $n is in the drive; press OK in the installer"
  exit 0
fi

# The shipped i686 build, on the road this machine has for it.
windows=$top/build/win32
"$top/scripts/wine-road.sh" --why | tail -1
product=$windows/sample/product
driver=$windows/demo/demo_drive.exe
for need in "$windows/setup.exe" "$top/build/native/tools/mksetup/mksetup" \
            "$product/Pelworth.Exe" "$driver"; do
  [ -f "$need" ] || { echo "demo: $need is missing; run make build first" >&2; exit 1; }
done

"$top/scripts/pack-sample.sh" --out "$disks" || exit 1
echo "demo: installing with $windows/setup.exe"
rm -rf "$drive"
mkdir -p "$drive"
cp "$disks/disk1"/* "$drive"/
echo "demo: disk 1 is in the drive $drive"

if [ -n "${DISPLAY:-}" ] && [ "${DEMO_HEADLESS:-0}" != 1 ]; then
  cat <<TEXT
demo: the installer starts on your screen (Wine prefix ${WINEPREFIX:-$top/build/wineprefix}).
      When it asks for disk 2, "insert" it from another terminal:
          scripts/demo.sh insert 2      (or: cp build/demo/disks/disk2/* build/demo/drive/)
      and press OK; the same for disk 3. At the end answer Yes to start Marrowgate.
      To remove it again, run UnInstal.Exe from the directory you installed it to.
TEXT
  exec "$top/scripts/wine-session.sh" bash -c 'cd "$1" && "$WINE" setup.exe' demo "$drive"
fi

echo "demo: no display (or DEMO_HEADLESS=1): driving the installer on a private virtual screen"
rm -f "$demo"/*.png "$demo"/*.bmp
WINE_SESSION_HEADLESS=1 "$top/scripts/wine-session.sh" --screen 1024x768 \
  bash -c '"$WINE" "$@"' demo "$driver" "$drive" "$disks" "$product" "$demo"
status=$?
for bmp in "$demo"/*.bmp; do
  [ -f "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
echo "demo: screenshots:"
ls "$demo"/*.png 2>/dev/null | sed 's/^/      /'
[ $status = 0 ] && echo "demo: done" || echo "demo: some checks failed (see above)" >&2
exit $status

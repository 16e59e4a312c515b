#!/usr/bin/env bash
# family_prefix.sh -- the family tests' own fresh Wine prefix, so that what setup writes (the
# Windows folder's INI files, the registry, Program Manager's groups) and the extra drives the
# drive bar shows touch no other test.
#   family_prefix.sh up <prefix> <drives-dir>   make the prefix with a floppy, a CD-ROM, a
#                                               network and a RAM drive beside C: and Z:
#   family_prefix.sh run <prefix> <command...>  run a Win32 test program in it (the command is
#                                               the build's Wine runner and the program)
#   family_prefix.sh down <prefix>              stop its wineserver
set -u
action=$1 prefix=$2
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case $action in
  up)
    drives=$3
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix" "$drives"
    mkdir -p "$(dirname "$prefix")"
    timeout 300 wineboot -i >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
    # A virtual desktop: without a window manager every dialog would otherwise wait ~2 s.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    for d in a:floppy d:cdrom n:network r:ramdisk; do
      letter=${d%%:*} type=${d#*:}
      mkdir -p "$drives/$letter"
      ln -sfn "$drives/$letter" "$prefix/dosdevices/$letter:"
      wine reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /d "$type" /f >/dev/null 2>&1
    done
    wineserver -w
    ;;
  run)
    shift 2
    "$@"
    rc=$?
    # Program Manager's DDE server (Wine's shell) keeps a window per group and our output pipe
    # open: end the prefix's processes so that the test ends with the program.
    wineserver -k >/dev/null 2>&1 || true
    exit $rc
    ;;
  down)
    wineserver -k >/dev/null 2>&1 || true
    ;;
esac

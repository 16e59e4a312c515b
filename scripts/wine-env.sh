# wine-env.sh -- sourced by the test and run scripts: a display and a Wine prefix under the build folder.
#   tk_wine_setup <build-dir> [fresh]   sets WINEPREFIX, WINEARCH, WINEDEBUG and DISPLAY
#   tk_wine_teardown                    stops the desktop keeper, wineserver, and Xvfb when we started it

TK_XVFB_PID=""
TK_KEEPER_PID=""

tk_start_xvfb() {
  local d=${DISPLAY:-}
  d=${d#:}
  d=${d%%.*}
  if [ -n "$d" ] && [ -e "/tmp/.X11-unix/X${d}" ]; then return 0; fi
  # A display is taken when its lock or socket file is there, or its abstract socket: a chroot
  # shares those with the host but not its /tmp. One that Xvfb still cannot take makes way for
  # the next.
  local n=99
  while [ "$n" -lt 300 ]; do
    if [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] ||
      grep -qE "@/tmp/\.X11-unix/X${n}\$" /proc/net/unix 2>/dev/null; then
      n=$((n + 1))
      continue
    fi
    Xvfb ":${n}" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    TK_XVFB_PID=$!
    for _ in $(seq 1 100); do
      if [ -e "/tmp/.X11-unix/X${n}" ]; then
        export DISPLAY=":${n}"
        return 0
      fi
      kill -0 "$TK_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$TK_XVFB_PID" >/dev/null 2>&1
    wait "$TK_XVFB_PID" 2>/dev/null
    TK_XVFB_PID=""
    n=$((n + 1))
  done
  echo "Xvfb did not start on any display from :99 to :299" >&2
  return 1
}

# Wine's own fonts in the prefix's Fonts folder. Debian's Wine looks for them under
# "<data dir>\../fonts", which does not resolve (the "/" is no separator in a Windows path), and
# falls back to other faces: Marlett's caption buttons then show as "0", "1" and "r", and MS Sans
# Serif, Tahoma and the System font are lost too. Wine also reads the prefix's Fonts folder.
tk_wine_fonts() {
  local src dst="$WINEPREFIX/drive_c/windows/Fonts" f
  for src in /usr/share/wine/fonts /usr/local/share/wine/fonts /opt/wine-stable/share/wine/fonts; do
    [ -f "$src/marlett.ttf" ] && break
  done
  if [ ! -f "$src/marlett.ttf" ]; then
    echo "Wine's fonts (marlett.ttf) not found: is fonts-wine installed?" >&2
    return 1
  fi
  mkdir -p "$dst"
  for f in "$src"/*; do
    [ -e "$dst/${f##*/}" ] || cp "$f" "$dst/" || return 1
  done
}

tk_wine_setup() {
  local build=$1 fresh=${2:-}
  export WINEARCH=win32 WINEDEBUG=-all
  export WINEPREFIX="$build/wineprefix"
  # Wine names Unix files in the locale's character set; a bare C locale cannot hold "café.txt".
  case "$(locale charmap 2>/dev/null)" in UTF-8) ;; *) export LC_ALL=C.UTF-8 ;; esac
  # No Mono or Gecko installers: they would ask with dialogs.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  tk_start_xvfb || return 1
  if [ -n "$fresh" ]; then
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$build"
    timeout 300 wineboot -i >/dev/null 2>&1 || { echo "wineboot failed" >&2; return 1; }
    # A virtual desktop: without a window manager every dialog would otherwise wait ~2 s.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    wineserver -w
  fi
  tk_wine_fonts || return 1
  # One wineserver for the whole run, and the prefix's services and desktop started here with
  # no link to any test's output. Started on demand by a test, they would inherit its pipes,
  # and ctest would wait for them as if the test were still running.
  wineserver -p </dev/null >/dev/null 2>&1
  # Wine closes the virtual desktop a second after its last program ends (so wineboot's desktop
  # is gone soon after wineboot), and the next program reopens it and races it for its first
  # windows (an X BadWindow). The keeper (built with the win32 build) starts the desktop and holds
  # it through the gaps between ctest's programs; setup returns once the desktop answers, so no
  # test starts while it is still coming up.
  local keeper=${TK_KEEPER:-$build/win32/bin/tkdesk.exe}
  if [ -n "$TK_KEEPER_PID" ]; then
    :
  elif [ -f "$keeper" ]; then
    local ready="$WINEPREFIX/desktop-ready" tries=0
    rm -f "$ready"
    wine "$keeper" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 &
    TK_KEEPER_PID=$!
    while [ ! -e "$ready" ]; do
      if ! kill -0 "$TK_KEEPER_PID" 2>/dev/null || [ "$tries" -ge 1200 ]; then
        echo "the desktop keeper did not get Wine's desktop up" >&2
        return 1
      fi
      sleep 0.1
      tries=$((tries + 1))
    done
  else
    (wine explorer /desktop=Default,1024x768 </dev/null >/dev/null 2>&1 &)
  fi
  wine wineboot </dev/null >/dev/null 2>&1 || true
}

tk_wine_teardown() {
  if [ -n "$TK_KEEPER_PID" ]; then
    kill "$TK_KEEPER_PID" >/dev/null 2>&1 || true
    wait "$TK_KEEPER_PID" 2>/dev/null || true
    TK_KEEPER_PID=""
  fi
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$TK_XVFB_PID" ]; then
    kill "$TK_XVFB_PID" >/dev/null 2>&1 || true
    wait "$TK_XVFB_PID" 2>/dev/null || true
  fi
}

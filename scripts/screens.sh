#!/usr/bin/env bash
# screens.sh -- photographs the deliverables' windows and dialogs under Wine on Xvfb:
#   scripts/screens.sh [GROUP...]
# Builds the win32 build, starts each deliverable in a prefix of its own (build/screens),
# drives it to its windows with tkshots and the steps in scripts/screens/GROUP.steps, and
# saves one PNG of each window in docs/screens (TK_SCREENS_DIR elsewhere). Without GROUP it
# runs every group. TK_SCREENS_STAGE moves the scratch folder and prefix, TK_SCREENS_BIN the programs; TK_SCREENS_NO_BUILD=1
# uses the build as it is (the test that runs this script from ctest).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TK_BUILD_DIR:-$root/build}
out=${TK_SCREENS_DIR:-$root/docs/screens}

if [ "${TK_SCREENS_NO_BUILD:-}" != 1 ]; then
  bash "$root/scripts/setup.sh" || { echo "setup failed" >&2; exit 1; }
  cmake -S "$root" -B "$build/win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null || exit 1
  cmake --build "$build/win32" || exit 1
fi

groups=("$@")
if [ ${#groups[@]} -eq 0 ]; then
  # ci is the test's few windows, which the other groups photograph too.
  for f in "$root"/scripts/screens/*.steps; do
    g=$(basename "$f" .steps)
    [ "$g" = ci ] || groups+=("$g")
  done
fi

# Each group's programs and archives in a scratch folder of their own, as Wine sees them.
stage=${TK_SCREENS_STAGE:-$build/screens}
bin=${TK_SCREENS_BIN:-$build/win32/bin}
fixtures="$root/../shared/fixtures"
rm -rf "$stage/work"
mkdir -p "$stage/work" "$out"
cp "$bin"/*.EXE "$bin"/*.DLL "$bin"/*.exe "$stage/work/" 2>/dev/null
cp "$fixtures/zip/pkzip/PKZ204E0.ZIP" "$stage/work/SAMPLE.ZIP"
cp "$fixtures/arj/ARJ310.ARJ" "$stage/work/SAMPLE.ARJ"
cp "$fixtures/zip/pkzip/PKZ204E0.ZIP" "$stage/work/vantor.zip"
cp "$fixtures/gzip/GZIP113.GZ" "$stage/work/SAMPLE.GZ"
cp "$fixtures/tar/BSDTAR37.TAR" "$stage/work/SAMPLE.TAR"
cp "$fixtures/lzh/LHA114.LZH" "$stage/work/SAMPLE.LZH"
# The fixtures are read-only; the copies are archives the programs may change.
chmod u+w "$stage/work/"*
# What only some groups need is staged for them alone.
wants() { case " ${groups[*]} " in *" $1 "*) return 0 ;; esac; return 1; }
# KVGSETUP's packed archive: many members, so that its Copying dialog stays up to be photographed.
if wants installer; then
  [ -f "$stage/duvudi/big/DUVUDI.BIN" ] || python3 "$root/tests/family/make_duvudi.py" "$stage/duvudi" >/dev/null || exit 1
  cp "$stage/duvudi/big/DUVUDI.BIN" "$stage/work/"
fi
# Many texts and an archive of them for the engines: their status windows stay up for seconds
# while they pack the texts and unpack the archive.
if wants engines; then
  [ -f "$stage/many/MANY.ZIP" ] || python3 -c '
import os, random, sys, zipfile
r = random.Random(5)
words = ["".join(r.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(r.randrange(2, 9))) for _ in range(2000)]
text = " ".join(r.choice(words) for _ in range(100000))
folder = sys.argv[1]
os.makedirs(os.path.join(folder, "texts"), exist_ok=True)
with zipfile.ZipFile(os.path.join(folder, "MANY.part"), "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(6000):
        at = r.randrange(len(text) - 8000)
        name = "MANY%04d.TXT" % i
        with open(os.path.join(folder, "texts", name), "w") as f:
            f.write(text[at:at + 8000])
        z.write(os.path.join(folder, "texts", name), name)
os.replace(os.path.join(folder, "MANY.part"), os.path.join(folder, "MANY.ZIP"))
' "$stage/many" || exit 1
  cp "$stage/many/MANY.ZIP" "$stage/many/texts/"* "$stage/work/"
fi

unset DISPLAY
source "$root/scripts/wine-env.sh"
export TK_KEEPER="$bin/tkdesk.exe"
fresh=""
[ -f "$stage/wineprefix/system.reg" ] || fresh=fresh
tk_wine_setup "$stage" $fresh || exit 1
trap tk_wine_teardown EXIT

work_dos=$(winepath -w "$stage/work")
status=0
for g in "${groups[@]}"; do
  steps="$root/scripts/screens/$g.steps"
  [ -f "$steps" ] || { echo "no steps for $g" >&2; status=1; continue; }
  # @WORK@ in the steps is the scratch folder.
  sed "s|@WORK@|${work_dos//\\/\\\\}|g" "$steps" > "$stage/$g.steps"
  echo "== $g"
  # Wine's note that Z: has no volume label is noise here.
  # Wine's stderr goes through a file: CI's machine has no /dev/fd for a process substitution.
  (cd "$stage/work" && wine "$bin/tkshots.exe" "$(winepath -w "$stage/$g.steps")" "$out" "$root/tools/screenshot/snap.py") \
    2>"$stage/$g.err" || status=1
  grep -v "FS volume label" "$stage/$g.err" >&2
done
exit $status

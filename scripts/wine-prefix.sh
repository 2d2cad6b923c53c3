# Sourced by the Windows stages: Wine for the build folder $build, whose
# toolchain found wine64. One Wine prefix per build folder, made (or brought
# up to date) once per run; its server is stopped again at the end. Sets
# wine_env (the environment to run a program in) and wine64.
wine_env=(env WINEDEBUG=-all WINEARCH=win64 WINEPREFIX="$build/wineprefix" WINEDLLOVERRIDES=mscoree,mshtml=)
wine64=$(sed -n 's/^READQUIB_WINE64:FILEPATH=//p' "$build/CMakeCache.txt")
if [[ -z $wine64 || $wine64 == *NOTFOUND ]]; then
    echo "wine64 is missing (Debian's wine64 package; scripts/setup.sh installs it)" >&2
    exit 1
fi
wineserver=$(dirname "$wine64")/wineserver
trap '"${wine_env[@]}" "$wineserver" -k 2>/dev/null || true' EXIT
# A server that stays up between the tests: one that quits when its last client
# leaves can be quitting just as the next test connects ("Connection reset by peer").
mkdir -p "$build/wineprefix"
"${wine_env[@]}" "$wineserver" -p
"${wine_env[@]}" "$wine64" wineboot --init >/dev/null 2>&1

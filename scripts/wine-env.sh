# Sourced by the Wine scripts: a headless, quiet Wine that never touches $HOME.
# Callers set WINEPREFIX and ULVANE_WINE_HOME first.
export WINEDEBUG=-all
export DISPLAY=
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME="$ULVANE_WINE_HOME"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME"

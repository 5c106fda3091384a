#!/usr/bin/env bash
# Builds the Windows ZIP and installer and checks them under Wine as a user would use them.
#   build BUILD_DIR PACKAGE_DIR CPACK       make both with CPack into PACKAGE_DIR
#   zip PACKAGE_DIR VERSION DATA WINE_RUN   unpack the ZIP into a fresh folder and run both programs
#   installer PACKAGE_DIR VERSION DATA WINE_RUN
#                                           install silently into a fresh Wine prefix, start the
#                                           editor from its Start-menu entry, open a table through
#                                           its "Open with" entry for .json, uninstall
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# Only what the package carries: none of the build tree's DLL folders.
export MDE_WINEPATH=""

# Ends the editor: the process given, or else every editor of this script's own Wine prefix
# (the installer's fresh one: the suite's other tests run editors in the build's prefix, so a
# search by name among all processes could end one of theirs, or find none and end this script).
end_editor() {
  local pid=${1:-}
  if [[ -n $pid ]]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  else
    "$wine_run" taskkill /f /im music-data-editor.exe >/dev/null 2>&1 || true
    sleep 1
  fi
}

# Waits up to 90 s for the editor to log that it started, then ends it (see end_editor).
wait_for_start() {
  local log=$1 pid=${2:-}
  for _ in $(seq 180); do
    if [[ -f "$log" ]] && grep -q '\[INFO\] App started' "$log"; then
      end_editor "$pid"
      return 0
    fi
    [[ -z $pid ]] || kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  end_editor "$pid"
  [[ -f "$log" ]] && { echo "--- $log" >&2; cat "$log" >&2; }
  fail "the editor did not log \"[INFO] App started\" into $log"
}

# The data of one registry value ('' for the default), empty when it is missing.
reg_value() {
  local key=$1 name=$2 out
  if [[ -z $name ]]; then
    out=$("$wine_run" reg query "$key" /ve 2>/dev/null) || return 0
  else
    out=$("$wine_run" reg query "$key" /v "$name" 2>/dev/null) || return 0
  fi
  # "    NAME    REG_SZ    DATA": what follows the type, "(empty)" when nothing does.
  printf '%s\n' "$out" | tr -d '\r' | awk '
    match($0, /    REG_[A-Z_]+/) {
      data = substr($0, RSTART + RLENGTH); sub(/^ +/, "", data)
      print (data == "" ? "(empty)" : data); exit
    }'

}

crlf_lines() {  # every line feed of the file follows a carriage return
  local file=$1
  [[ -s "$file" ]] || fail "$file is empty"
  if [[ $(tr -cd '\n' < "$file" | wc -c) -ne $(grep -c $'\r$' "$file") ]]; then
    echo "--- $file" >&2; od -c "$file" | head -20 >&2
    fail "$file has lines without CR LF"
  fi
}

case "$1" in
  build)
    build=$2 out=$3 cpack=$4
    rm -rf "$out" && mkdir -p "$out"
    (cd "$build" && "$cpack" -C Release -B "$out" >"$out/cpack.log" 2>&1) \
      || { cat "$out/cpack.log" >&2; fail "CPack failed"; }
    ls "$out"/*.zip "$out"/*.exe >/dev/null || fail "CPack made no ZIP or no installer"
    ls -l "$out"/*.zip "$out"/*.exe
    ;;

  zip)
    out=$2 version=$3 data=$4 wine_run=$5
    dir=$out/zip-run
    rm -rf "$dir" && mkdir -p "$dir"
    zip=$(ls "$out"/*.zip)
    (cd "$dir" && unzip -q "$zip")
    top=$(find "$dir" -name music-data-editor.exe -printf '%h\n' | head -n1)
    [[ -n "$top" ]] || fail "no music-data-editor.exe in $zip"
    for f in music-data.exe LICENSE qt.conf Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
             libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll \
             platforms/qoffscreen.dll styles/qwindowsvistastyle.dll translations/qtbase_ja.qm; do
      [[ -f "$top/$f" ]] || fail "the ZIP lacks $f"
    done
    cd "$top"
    cp "$data/cli/canonical.json" music_data.json
    "$wine_run" music-data.exe --version > version.out 2>&1 || fail "music-data.exe --version failed: $(cat version.out)"
    [[ "$(cat version.out)" == "music-data $version"$'\r' ]] || fail "--version printed: $(od -c version.out)"
    crlf_lines version.out
    "$wine_run" music-data.exe check music_data.json > check.out 2>&1 || fail "check failed: $(cat check.out)"
    grep -q '^songs: 2'$'\r''$' check.out || fail "check printed: $(cat check.out)"
    crlf_lines check.out
    "$wine_run" music-data.exe format music_data.json > format.out 2>&1 || fail "format failed: $(cat format.out)"
    crlf_lines format.out
    [[ "$(tr -d '\r' < format.out)" == "$(cat "$data/cli/canonical.json")" ]] \
      || fail "format printed other text than the canonical file"
    # The editor reopens nothing here (no config.json): it starts, logs, and is ended.
    QT_QPA_PLATFORM=offscreen "$wine_run" music-data-editor.exe > editor.out 2>&1 &
    wait_for_start app.log $!
    crlf_lines app.log
    echo "ZIP: both programs run from $top"
    ;;

  installer)
    out=$2 version=$3 data=$4 wine_run=$5
    export MDE_WINEPREFIX=$out/installer-prefix
    "$wine_run" --stop
    rm -rf "$MDE_WINEPREFIX" "$MDE_WINEPREFIX.lock"
    trap '"$wine_run" --stop' EXIT
    "$wine_run" --start
    # Another program is the default for .json, as on most machines: it must stay so.
    "$wine_run" reg add 'HKCU\Software\Classes\.json' /ve /d other.json /f >/dev/null 2>&1 \
      || fail "could not set a default program for .json"
    # The default program of .json in a hive; a key without it (the installer adds one to hold
    # OpenWithProgids) reads as no key.
    json_default() {
      local v
      v=$(reg_value "$1\Software\Classes\.json" '')
      [[ $v == "(value not set)" ]] && v=""
      printf '%s' "$v"
    }
    json_default_cu=$(json_default HKCU)
    json_default_lm=$(json_default HKLM)
    [[ $json_default_cu == other.json || $json_default_lm == other.json ]] \
      || fail "the default program set for .json does not read back"
    setup=$(ls "$out"/*.exe)
    "$wine_run" "$setup" /S > "$out/install.log" 2>&1 || fail "the installer failed: $(cat "$out/install.log")"
    wineserver -w 2>/dev/null || true
    drive=$MDE_WINEPREFIX/drive_c
    exe=$(find "$drive" -path '*/music-data-editor/music-data-editor.exe' | head -n1)
    [[ -n "$exe" ]] || fail "the installer installed no music-data-editor.exe"
    instdir=$(dirname "$exe")
    [[ -f "$instdir/Uninstall.exe" ]] || fail "no uninstaller in $instdir"
    link=$(find "$drive" -path '*Start Menu*' -name 'music_data.json Editor.lnk' | head -n1)
    [[ -n "$link" ]] || fail "no Start-menu entry"
    work=$(find "$drive/users" -path '*/AppData/Roaming/music-data-editor' -type d | head -n1)
    [[ -n "$work" ]] || fail "the installer made no %APPDATA%\\music-data-editor folder"
    # Started as the Start menu starts it: the shell opens the entry, in its working folder.
    winlink=$("$wine_run" winepath -w "$link" 2>/dev/null | tr -d '\r')
    QT_QPA_PLATFORM=offscreen "$wine_run" start /unix "$link" > "$out/start.log" 2>&1 &
    starter=$!
    for _ in $(seq 180); do [[ -f "$work/app.log" ]] && break; sleep 0.5; done
    wait "$starter" 2>/dev/null || true
    [[ -f "$work/app.log" ]] || fail "the editor started from $winlink wrote no app.log into $work"
    wait_for_start "$work/app.log"
    crlf_lines "$work/app.log"
    # "Open with" for .json, while .json keeps the default program it had.
    # Per user or, as an administrator (Wine's user is one), for all users.
    progid=io.github.musicdataeditor.editor.json
    hive=HKCU
    [[ -n $(reg_value "HKLM\Software\Classes\\$progid\shell\open\command" '') ]] && hive=HKLM
    classes="$hive\Software\Classes"
    [[ $(reg_value "$classes\.json\OpenWithProgids" $progid) == "(empty)" ]] \
      || fail "the installer listed no $progid among the programs for .json"
    json_defaults_kept() {
      [[ $(json_default HKCU) == "$json_default_cu" && $(json_default HKLM) == "$json_default_lm" ]]
    }
    json_defaults_kept || fail "the installer changed the default program of .json (before: user \"$json_default_cu\", machine \"$json_default_lm\"; after: user \"$(json_default HKCU)\", machine \"$(json_default HKLM)\")"
    [[ -n $(reg_value "$classes\Applications\music-data-editor.exe\SupportedTypes" .json) ]] \
      || fail "the editor's Applications entry does not name .json"
    command=$(reg_value "$classes\\$progid\shell\open\command" '')
    [[ -n $command ]] || fail "no open command for $progid"
    # The command's program as Explorer starts it, on a table, in a folder of its own.
    opened=$out/open-with && rm -rf "$opened" && mkdir -p "$opened"
    cp "$data/cli/canonical.json" "$opened/songs.json"
    table=$("$wine_run" winepath -w "$opened/songs.json" 2>/dev/null | tr -d '\r')
    program=$(sed -n 's/^"\([^"]*\)" "%1"$/\1/p' <<<"$command")
    [[ -n $program ]] || fail "the open command is not \"PROGRAM\" \"%1\": $command"
    (cd "$opened" && QT_QPA_PLATFORM=offscreen "$wine_run" "$program" "$table" \
       > "$out/open-with.log" 2>&1 &)
    wait_for_start "$opened/app.log"
    grep -q '読み込み完了' "$opened/app.log" \
      || fail "the editor started by \"$command\" did not load $table: $(cat "$opened/app.log")"
    grep -qF "songs.json" "$opened/config.json" \
      || fail "config.json does not name the opened table: $(cat "$opened/config.json" 2>&1)"
    "$wine_run" "$instdir/Uninstall.exe" /S > "$out/uninstall.log" 2>&1 || fail "the uninstaller failed"
    wineserver -w 2>/dev/null || true
    for _ in $(seq 60); do [[ -f "$exe" ]] || break; sleep 0.5; done
    [[ ! -f "$exe" ]] || fail "the uninstaller left $exe"
    [[ ! -f "$link" ]] || fail "the uninstaller left the Start-menu entry"
    [[ -z $(reg_value "$classes\.json\OpenWithProgids" $progid) ]] \
      || fail "the uninstaller left $progid among the programs for .json"
    [[ -z $(reg_value "$classes\\$progid\shell\open\command" '') ]] \
      || fail "the uninstaller left the file type $progid"
    json_defaults_kept || fail "the uninstaller changed the default program of .json"
    echo "installer: installed into $instdir, started from the Start menu, uninstalled"
    ;;

  *) fail "unknown step $1" ;;
esac

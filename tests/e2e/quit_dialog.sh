#!/usr/bin/env bash
# The window's close request asks "Quit Partivox?": "No" and Escape keep the program
# running, "Yes" and Return end it with exit code 0.
source "$(dirname "$0")/e2e_lib.sh"

start_app
main=$(wait_for_window "Partivox") || fail "the main window never appeared"

# "No" (a click on the left button) keeps it running.
dialog=$(ask_to_quit "$main")
if [ -n "${PARTIVOX_SCREENSHOT_DIR:-}" ]; then
  mkdir -p "$PARTIVOX_SCREENSHOT_DIR"
  sleep 0.5
  import -window root "$PARTIVOX_SCREENSHOT_DIR/quit-dialog.png"
fi
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove --window "$dialog" $((WIDTH / 4)) $((HEIGHT * 5 / 6)) click 1
sleep 1
app_running || fail "answering No ended the program"
[ -n "$(own_windows --name '^Quit Partivox\?$')" ] && fail "the dialog stayed open after No"

# Escape closes the question too and keeps the program running.
dialog=$(ask_to_quit "$main")
xdotool windowfocus --sync "$dialog" key Escape
sleep 1
app_running || fail "Escape ended the program"

# "Yes" (a click on the right button) ends it with exit code 0.
dialog=$(ask_to_quit "$main")
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove --window "$dialog" $((WIDTH * 3 / 4)) $((HEIGHT * 5 / 6)) click 1
wait_for_exit 20 || fail "the program kept running after Yes"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Yes"
# Its settings went to the XDG place, and nothing to the folder of earlier builds.
[ -s "$E2E_TMP/home/.config/Partivox/GlobalSave.xml" ] || fail "no settings in ~/.config/Partivox"
[ ! -e "$E2E_TMP/home/.config/Application Support" ] || fail "files were written under ~/.config/Application Support"

# Return answers Yes.
start_app
main=$(wait_for_window "Partivox") || fail "the main window never appeared"
dialog=$(ask_to_quit "$main")
xdotool windowfocus --sync "$dialog" key Return
wait_for_exit 20 || fail "the program kept running after Return"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Return"

# Two close requests in a row (a double click on the close button) open one question, and
# its answer ends the program.
start_app
main=$(wait_for_window "Partivox") || fail "the main window never appeared"
dialog=$(ask_to_quit "$main")
request_close "$main"
sleep 1
[ "$(own_windows --name '^Quit Partivox\?$' | wc -l)" = 1 ] || fail "a second close request opened a second question"
xdotool windowfocus --sync "$dialog" key Return
wait_for_exit 20 || fail "the program kept running after Return to a question asked twice"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Return"

# SIGTERM and SIGINT end it like a confirmed quit, without the question.
for signal in TERM INT; do
  start_app
  wait_for_window "Partivox" >/dev/null || fail "the main window never appeared"
  kill -s "$signal" "$APP_PID"
  wait_for_exit 20 || fail "the program kept running after SIG$signal"
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after SIG$signal"
done

echo "1 passed, 0 failed"

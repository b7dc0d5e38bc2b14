#!/bin/sh
# The client file transceiver (QKT_TEST_TRANSCEIVER) as the tests watch it: the list of the files
# of each upload is appended to the file QKT_TEST_UPLOADS (when set), and the first upload (the
# first download with QKT_TEST_FAIL_DIRECTION=download) runs with the transceiver script
# QKT_TEST_FAIL_SCRIPT (files it fails; when set), the file QKT_TEST_FAIL_MARKER remembering that
# it ran once.
if [ "$1" = "upload" ] && [ -n "$QKT_TEST_UPLOADS" ]; then
  cat "$2/$3" >>"$QKT_TEST_UPLOADS"
fi
if [ "$1" = "${QKT_TEST_FAIL_DIRECTION:-upload}" ] && [ -n "$QKT_TEST_FAIL_SCRIPT" ] && [ ! -e "$QKT_TEST_FAIL_MARKER" ]; then
  : >"$QKT_TEST_FAIL_MARKER"
  QKT_TRANSCEIVER_SCRIPT="$QKT_TEST_FAIL_SCRIPT" exec "$QKT_TEST_TRANSCEIVER" "$@"
fi
exec "$QKT_TEST_TRANSCEIVER" "$@"

#!/bin/sh
# The client file transceiver (QKT_TEST_TRANSCEIVER), except that its first upload runs with the
# transceiver script QKT_TEST_FAIL_SCRIPT (files it fails); the file QKT_TEST_FAIL_MARKER
# remembers that it ran once.
if [ "$1" = "upload" ] && [ ! -e "$QKT_TEST_FAIL_MARKER" ]; then
  : >"$QKT_TEST_FAIL_MARKER"
  QKT_TRANSCEIVER_SCRIPT="$QKT_TEST_FAIL_SCRIPT" exec "$QKT_TEST_TRANSCEIVER" "$@"
fi
exec "$QKT_TEST_TRANSCEIVER" "$@"

#!/bin/sh
# The external SOAP client (QKT_TEST_SOAPCLIENT), except that the first request of each action
# that QKT_TEST_FAIL_ACTION names (one, or several separated by blanks) ends as a fault of the
# service would; the files QKT_TEST_FAIL_MARKER.ACTION remember that it failed once.
for action in $QKT_TEST_FAIL_ACTION; do
  if [ "$1" = "$action" ] && [ ! -e "$QKT_TEST_FAIL_MARKER.$action" ]; then
    : >"$QKT_TEST_FAIL_MARKER.$action"
    QKT_SOAPCLIENT_EXIT_CODE=1 QKT_SOAPCLIENT_ERROR_TEXT="the PDM service is not reachable" exec "$QKT_TEST_SOAPCLIENT" "$@"
  fi
done
exec "$QKT_TEST_SOAPCLIENT" "$@"

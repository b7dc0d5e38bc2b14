#!/bin/sh
# The external SOAP client (QKT_TEST_SOAPCLIENT), except that the first request of the action
# QKT_TEST_FAIL_ACTION ends as a fault of the service would; the file QKT_TEST_FAIL_MARKER
# remembers that it failed once.
if [ "$1" = "$QKT_TEST_FAIL_ACTION" ] && [ ! -e "$QKT_TEST_FAIL_MARKER" ]; then
  : >"$QKT_TEST_FAIL_MARKER"
  QKT_SOAPCLIENT_EXIT_CODE=1 QKT_SOAPCLIENT_ERROR_TEXT="the PDM service is not reachable" exec "$QKT_TEST_SOAPCLIENT" "$@"
fi
exec "$QKT_TEST_SOAPCLIENT" "$@"

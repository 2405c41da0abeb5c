#!/bin/sh
# Starts Chromium without the right to raise its threads' priority, so that
# no test's browser starves another's page of the CPU (see chromium.ts).
exec setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice -- "$TILLRO_CHROMIUM_BINARY" "$@"

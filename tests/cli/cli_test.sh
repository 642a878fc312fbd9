#!/usr/bin/env bash
# The koriva tool's tests (cli_test.py) against a build directory's tool and
# the library beside it:  tests/cli/cli_test.sh build/koriva [GROUP...]
set -eu
koriva=$1
shift
exec python3 "$(dirname "$0")/cli_test.py" "$koriva" "$(dirname "$koriva")/libtvr_koriva.so" "$@"

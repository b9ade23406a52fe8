#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The fuzzing step of the test run: every target for 15 seconds.
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/run.sh" 15 "${1:-build-fuzz}"

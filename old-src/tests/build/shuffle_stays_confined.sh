#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The run translation is built a second time for processors with the SSSE3
# byte shuffle and chosen only where the processor has it. No SSSE3
# instruction may appear outside the functions of that translation (an
# unoptimised build keeps some of them apart), or tarn would stop with an
# illegal instruction on an older x86-64 processor.
set -euo pipefail
program=$1
case "$(uname -m)" in
  x86_64) ;;
  *) echo "not an x86-64 build: nothing to check"; exit 0 ;;
esac
command -v objdump > /dev/null || { echo "objdump is missing"; exit 77; }
stray=$(objdump -d --no-show-raw-insn "$program" |
  awk '/^[0-9a-f]+ <.*>:$/ { function_name = $2 }
       /\t(pshufb|palignr|phaddw|phaddd|phaddsw|phsubw|phsubd|phsubsw|pabsb|pabsw|pabsd|psignb|psignw|psignd|pmulhrsw|pmaddubsw) / { print function_name }' |
  sort -u | grep -v -E 'emitRunWithShuffle|emitRunInto|emitPiece|emitOne|translateByShuffle|expandEight|shiftFor' || true)
if [ -n "$stray" ]; then
  echo "SSSE3 instructions outside the shuffle build of the run translation:"
  echo "$stray"
  exit 1
fi
echo "SSSE3 instructions only in the shuffle build of the run translation"

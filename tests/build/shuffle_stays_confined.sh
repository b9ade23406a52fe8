#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The run translation is built a second time for processors with the SSSE3
# byte shuffle, and the UTF-8 conversion for those with SSSE3 and with AVX2;
# each is chosen only where the processor has it. No SSSE3 instruction may
# appear outside the functions of those builds, and no AVX instruction
# outside the AVX2 conversion (an unoptimised build keeps some of them
# apart), or tarn would stop with an illegal instruction on an older x86-64
# processor.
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
  sort -u | grep -v -E 'emitRunWithShuffle|emitRunInto|emitPiece|emitOne|translateByShuffle|expandEight|shiftFor|decodeWithShuffle|decodeWithWideShuffle|putKept' || true)
if [ -n "$stray" ]; then
  echo "SSSE3 instructions outside the shuffle builds:"
  echo "$stray"
  exit 1
fi
# Every AVX instruction is VEX-encoded, its name starting with a v.
strayWide=$(objdump -d --no-show-raw-insn "$program" |
  awk '/^[0-9a-f]+ <.*>:$/ { function_name = $2 }
       /\tv[a-z0-9]+ / { print function_name }' |
  sort -u | grep -v -E 'decodeWithWideShuffle|wideBytes|putKept|lettersOf|boxFormsOf|keepOneInRegister' || true)
if [ -n "$strayWide" ]; then
  echo "AVX instructions outside the AVX2 build of the UTF-8 conversion:"
  echo "$strayWide"
  exit 1
fi
echo "SSSE3 and AVX instructions only in their own builds"

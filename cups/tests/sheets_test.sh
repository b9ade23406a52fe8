#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tarn-cups by hand in every font, line spacing, orientation, paper and
# number-up that the queue offers, with and without page numbers; tarn-view
# draws what a printer would make of each job:
# - pages that fill the printer's text length exactly come out as so many
#   sheets, with no blank sheet after a full page;
# - long paragraphs lose no character past a margin, and the sheets drawn
#   are the sheets the filter reports in its PAGE: lines;
# - and tesseract reads the words of wrapped paragraphs back from the sheets.
#   sheets_test.sh BUILD_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/cups_server.sh"
viewer=$build_dir/tarn-view
[ -x "$viewer" ] || skip "tarn-view is not built"
make_work "$build_dir"
filter=$work/lib/tarn/tarn-cups
paragraphs=$work/files/paragraphs.txt
for paragraph in $(seq 1 6); do
  for word in $(seq 1 $((40 + paragraph * 9))); do printf 'слово%d.%d word%d ' "$paragraph" "$word" "$word"; done
  printf 'конец абзаца %d.\n\n' "$paragraph"
done > "$paragraphs"

# run_job NAME OPTIONS FILE: the filter's stream in NAME.pcl, its messages in
# NAME.err; leaves the sheets tarn-view drew in drawn, the PAGE: lines in
# reported, and tarn-view's report in NAME.view.
run_job() {
  local name=$1 options=$2 file=$3
  env -i PATH=/usr/bin:/bin TMPDIR="$work/spool/tmp" "$filter" 1 someone "$name" 1 "$options" "$file" \
    > "$work/$name.pcl" 2> "$work/$name.err" || fail "$name: the filter failed: $(cat "$work/$name.err")"
  mkdir -p "$work/view/$name"
  "$viewer" -r 100 -o "$work/view/$name/sheet-%d.png" "$work/$name.pcl" 2> "$work/$name.view" ||
    fail "$name: tarn-view failed: $(cat "$work/$name.view")"
  drawn=$(grep -c '^tarn-view: sheet [0-9]*: .*\.png (' "$work/$name.view" || true)
  reported=$(grep -c '^PAGE: ' "$work/$name.err" || true)
}

combinations=0
for font in A B C D; do
  for paper in Letter A4; do
    for layout in portrait landscape two-up; do
      for lpi in 6 8; do
        for numbers in False True; do
          options="TarnFont=$font PageSize=$paper lpi=$lpi TarnPageNumbers=$numbers"
          case $layout in
            landscape) options+=" landscape" ;;
            two-up) options+=" number-up=2" ;;
          esac
          name=$font-$paper-$layout-$lpi-$numbers
          # The lines a page gets, as the filter tells tarn.
          run_job "$name-probe" "$options" "$paragraphs"
          lines=$(sed -n 's/^DEBUG: Running tarn .* -b\([0-9]*\) .*/\1/p' "$work/$name-probe.err")
          [ -n "$lines" ] || fail "$name: no -b in $(grep 'Running tarn' "$work/$name-probe.err")"
          # Long paragraphs: nothing lost, every sheet counted.
          [ "$(grep -vc '^tarn-view: sheet [0-9]*: .*\.png (' "$work/$name-probe.view")" -eq 0 ] ||
            fail "$name: tarn-view reports lost characters: $(grep -v '^tarn-view: sheet [0-9]*: .*\.png (' "$work/$name-probe.view" | head -n 3)"
          [ "$drawn" -eq "$reported" ] || fail "$name: $drawn sheets drawn, $reported reported"
          # Pages filled to the last line: two sheets and no blank one.
          pages=2
          [ "$layout" = two-up ] && pages=4
          seq -f 'line %g' 1 $((pages * lines)) > "$work/files/full.txt"
          run_job "$name-full" "$options" "$work/files/full.txt"
          [ "$drawn" -eq 2 ] && [ "$reported" -eq 2 ] ||
            fail "$name: $pages pages of $lines lines came out as $drawn sheets, reported $reported"
          [ "$(grep -vc '^tarn-view: sheet [0-9]*: .*\.png (' "$work/$name-full.view")" -eq 0 ] ||
            fail "$name: full pages lost characters: $(grep -v '^tarn-view: sheet [0-9]*: .*\.png (' "$work/$name-full.view" | head -n 3)"
          rm -rf "$work/view"
          combinations=$((combinations + 1))
        done
      done
    done
  done
done

# Read back: prose whose paragraphs are single lines, wrapped, comes back
# word for word. OCR on clean 300 dpi print misreads a word now and then (a
# Cyrillic letter for its Latin twin, a lone letter at the end of a line); a
# line cut at the margin or a wrapped line printed over another loses far
# more than the 5 per cent allowed.
prose=$work/files/prose.txt
cat > "$prose" << 'TEXT'
Отчёт о работе отдела за декабрь. В этом месяце отдел закончил перевод всех старых документов на новую систему печати, и теперь каждый сотрудник может отправить текстовый файл на общий принтер прямо со своего компьютера, не думая о кодировке и длине строк. Длинные абзацы больше не обрезаются у правого поля, а переносятся на следующую строку по пробелу.

Второй абзац рассказывает о бумаге. Мы печатаем на листах разного формата, в книжной и альбомной ориентации, по одной или по две страницы на листе. Счётчик страниц в журнале теперь совпадает с числом листов, которые вышли из принтера, а номера страниц стоят на каждой странице, начиная со второй.

The third paragraph is in English: the quick brown fox jumps over the lazy dog while the printer counts every sheet that comes out of its tray, and no word of this long line is lost past the right margin of the paper.
TEXT
# words FILE: the words of a text, lower case, ё as е, one a line.
words() { perl -CSD -ne 'tr/ё/е/; print "$_\n" for map { lc } /[\p{L}\p{N}]+/g' "$1"; }
read_back=0
if command -v tesseract > /dev/null && tesseract --list-langs 2> /dev/null | grep -qx rus; then
  for options in 'TarnFont=C number-up=2 PageSize=A4' 'cpi=17 landscape'; do
    name=ocr-${options// /-}
    env -i PATH=/usr/bin:/bin TMPDIR="$work/spool/tmp" "$filter" 1 someone "$name" 1 "$options" "$prose" \
      > "$work/$name.pcl" 2> "$work/$name.err" || fail "$name: the filter failed: $(cat "$work/$name.err")"
    mkdir -p "$work/view/$name"
    "$viewer" --upright -o "$work/view/$name/sheet-%d.png" "$work/$name.pcl" 2> "$work/$name.view" ||
      fail "$name: tarn-view failed: $(cat "$work/$name.view")"
    for sheet in "$work/view/$name"/sheet-*.png; do
      OMP_THREAD_LIMIT=1 tesseract "$sheet" - -l rus+eng --psm 4 2> /dev/null
    done > "$work/$name.ocr"
    words "$work/$name.ocr" | sort -u > "$work/$name.read"
    words "$prose" > "$work/$name.expected"
    total=$(wc -l < "$work/$name.expected")
    missing=$(grep -cvxFf "$work/$name.read" "$work/$name.expected" || true)
    [ $((missing * 20)) -le "$total" ] ||
      fail "$name: $missing of $total words not read back: $(grep -vxFf "$work/$name.read" "$work/$name.expected" | head -n 10 | tr '\n' ' ')"
    read_back=$((read_back + 1))
  done
else
  echo "tesseract with Russian is not installed: the sheets are not read back"
fi
echo "PASSED: sheets drawn = sheets reported, no blank sheet and no lost character in $combinations settings;" \
  "$read_back jobs read back"

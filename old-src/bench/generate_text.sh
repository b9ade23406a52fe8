#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes SIZE_IN_MB of generated CP866 text to standard output: lines of
# Russian and Latin words with box characters, CR LF ends, a form feed every
# 60 lines. The same text every time (a fixed seed). Needs perl.
#
#   bench/generate_text.sh SIZE_IN_MB
set -euo pipefail
perl -e '
  my $target = $ARGV[0] * 1024 * 1024;
  my @words = ("\x8f\xe0\xa8\xa2\xa5\xe2", "\xac\xa8\xe0", "text", "\xb3", "12345", "\x84\xae\xac");
  srand(1); my ($size, $line) = (0, 0); binmode STDOUT;
  while ($size < $target) {
    my $text = join(" ", map { $words[int(rand(@words))] } 1..12) . "\r\n";
    $text .= "\f" if (++$line % 60) == 0;
    print $text; $size += length $text;
  }' "$1"

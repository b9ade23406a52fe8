# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion for tarn. Its options carry their values glued on (-fA,
# -oL, -b60) and may come anywhere among the file names: a word that starts
# with "-" is an option, every other word a file to print.

_tarn() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local option=${cur:0:2} values value
  case $cur in
    -[fF]*) values="A B C D" ;;
    -[oO]*) values="P L" ;;
    -[bBiImMnNpPlL]*) COMPREPLY=(); return 0 ;; # a number: nothing to offer
    -*)
      COMPREPLY=($(compgen -W "-b -f -i -m -n -o -p -l" -- "$cur"))
      compopt -o nospace
      return 0
      ;;
    *)
      if declare -F _filedir > /dev/null; then
        _filedir
      else
        compopt -o filenames
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi
      return 0
      ;;
  esac
  # Letter case is ignored by tarn; the offered value follows the case the
  # user started typing, upper case by default.
  if [[ ${cur:2:1} == [a-z] ]]; then
    values=${values,,}
  fi
  COMPREPLY=()
  for value in $values; do
    [[ $option$value == "$cur"* ]] && COMPREPLY+=("$option$value")
  done
  return 0
}
complete -F _tarn tarn

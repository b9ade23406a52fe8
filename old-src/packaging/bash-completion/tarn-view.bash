# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion for tarn-view: options with a value take it as the next
# word; the one other word is the captured job file (or - for standard input).

_tarn_view() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  case $previous in
    -r | --resolution)
      COMPREPLY=($(compgen -W "75 150 300 600 1200" -- "$cur"))
      return 0
      ;;
    --paper)
      COMPREPLY=($(compgen -W "letter a4" -- "$cur"))
      return 0
      ;;
    -j | --jobs)
      COMPREPLY=() # a number of sheets encoded at once
      return 0
      ;;
  esac
  case $previous in
    -o | --output | --font) ;; # an image name pattern, a PDF file or a font file: file names
    *)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-r --paper -o --upright -j --font --help" -- "$cur"))
        return 0
      fi
      ;;
  esac
  if declare -F _filedir > /dev/null; then
    _filedir
  else
    compopt -o filenames
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
  return 0
}
complete -F _tarn_view tarn-view

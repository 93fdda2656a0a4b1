# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion of kavio-cli: commands, their options, the values of --kind and --format, and
# folders. Installed as bash-completion's completions/kavio-cli; works without its helpers as well.

_kavio_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local i word command=

  # "--kind=msg": bash splits at "=", so the option is two words before the value.
  if [[ $cur == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -z $command && $word != -* ]]; then
      command=$word
    elif [[ -n $command && $word == -- ]]; then
      # After "--" only the folder.
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
    fi
  done

  if [[ -z $command ]]; then
    mapfile -t COMPREPLY < <(compgen -W "preview apply undo --help --version" -- "$cur")
    return
  fi

  case $prev in
    -k | --kind)
      mapfile -t COMPREPLY < <(compgen -W "eml msg outlook" -- "$cur")
      return
      ;;
    -f | --format)
      mapfile -t COMPREPLY < <(compgen -W "tsv json" -- "$cur")
      return
      ;;
    --name)
      return # a name template: free text
      ;;
  esac

  local scan="-d --date -s --sender -k --kind -f --format --name --windows-names -r --recursive -h --help --"
  local options
  case $command in
    preview) options=$scan ;;
    apply) options="$scan --no-backup -y --yes" ;;
    undo) options="-y --yes --list -h --help --" ;;
    *) return ;;
  esac

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
  fi
}

complete -F _kavio_cli kavio-cli

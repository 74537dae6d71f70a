# Completion of sumvane-cli's options and their values for bash (bash-completion loads it).
# shellcheck shell=bash

_sumvane_cli() {
  # _init_completion sets all four, and split when "--opt=value" was split in two.
  # shellcheck disable=SC2034
  local cur prev words cword split
  _init_completion -s || return

  case "$prev" in
    -a | --algorithm)
      mapfile -t COMPREPLY < <(compgen -W 'crc32 md5 sha1 sha224 sha256 sha384 sha512
        sha3-224 sha3-256 sha3-384 sha3-512 blake2b blake2b-512 blake2s-256 xxh64 xxh3-64
        xxh3-128' -- "$cur")
      return
      ;;
    -l | --length)
      mapfile -t COMPREPLY < <(compgen -W '0 512' -- "$cur")
      return
      ;;
    --keyring | --signature)
      _filedir
      return
      ;;
    -j | --jobs)
      mapfile -t COMPREPLY < <(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 1)")" -- "$cur")
      return
      ;;
  esac
  # "--algorithm=" and the like, split by _init_completion -s (their values were completed above).
  [[ $split == true ]] && return

  if [[ "$cur" == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-a --algorithm= -b --binary -t --text -l --length=
      --tag -z --zero --sfv --result-text -r --recursive -L --follow -j --jobs= --progress
      --no-progress -c --check --ignore-missing --quiet --status --strict -w --warn
      --relative-to-list --signature --signature= --keyring= -h --help --version' -- "$cur")
    [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace
    return
  fi
  _filedir
}
complete -F _sumvane_cli sumvane-cli

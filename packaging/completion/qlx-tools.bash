# Bash completion for the QLX tools: qlx, qlxctl, plotwick and qlx-drivesim.
# Installed once under each program's name, since bash-completion loads a file by the name of
# the command being completed; every copy registers all four.

# Sets words and cword (the command line as the user typed it), cur and prev for the word under
# the cursor, also for --option=value (bash splits the word at "="). Bash also splits at each
# colon, so "tcp://host:4000" comes as five words; they are joined again here.
_qlx_words() {
  words=()
  cword=0
  local i
  for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
    if ((i > 1)) && [[ ${COMP_WORDS[i]} == : || ${COMP_WORDS[i - 1]} == : ]]; then
      words[-1]+=${COMP_WORDS[i]}
    else
      words+=("${COMP_WORDS[i]}")
    fi
    ((i == COMP_CWORD)) && cword=$((${#words[@]} - 1))
  done
  cur=${words[cword]}
  prev=
  ((cword > 0)) && prev=${words[cword - 1]}
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]] && ((cword > 1)); then
    prev=${words[cword - 2]}
  fi
}

# Bash replaces only the part of the word after its last colon, so the offers lose what comes
# before it.
_qlx_after_colon() {
  [[ $cur == *:* ]] || return
  local before=${cur%"${cur##*:}"}
  COMPREPLY=("${COMPREPLY[@]#"$before"}")
}

_qlx_reply() {
  mapfile -t COMPREPLY < <(compgen "$@" -- "$cur")
  _qlx_after_colon
}

# Serial devices that are there now, the start of a network serial server's address, then any
# file (a --link path of qlx-drivesim, say).
_qlx_ports() {
  local devices
  devices=$(compgen -G '/dev/ttyUSB*'; compgen -G '/dev/ttyACM*'; echo tcp://)
  mapfile -t COMPREPLY < <(compgen -W "$devices" -- "$cur"; compgen -f -- "$cur")
  _qlx_after_colon
  compopt -o filenames
}

_qlx_files() {
  local pattern=$1
  mapfile -t COMPREPLY < <(compgen -f -X "!$pattern" -- "$cur"; compgen -d -- "$cur")
  _qlx_after_colon
  compopt -o filenames
}

_qlx_baud_rates="9600 19200 38400 57600 115200"

_qlx() {
  local cur prev words cword
  _qlx_words
  case $prev in
    --port) _qlx_ports; return ;;
    --baud) _qlx_reply -W "$_qlx_baud_rates"; return ;;
    --lang) _qlx_reply -W "zh en"; return ;;
  esac
  if [[ $cur == -* ]]; then
    _qlx_reply -W "--port --baud --connect --lang --version --help"
  else
    _qlx_files '*.txt'
  fi
}

_qlxctl() {
  local cur prev words cword
  _qlx_words
  case $prev in
    --port) _qlx_ports; return ;;
    --baud) _qlx_reply -W "$_qlx_baud_rates"; return ;;
    --check) _qlx_reply -W "crc xor"; return ;;
    --mode) _qlx_reply -W "7a 7c7d"; return ;;
    --feed) _qlx_reply -W "exact fast"; return ;;
    --motion) _qlx_reply -W "relative absolute"; return ;;
    --address | --points | --seconds | --interval | --count | --gap-us | --late-answer-ms | \
      --max-speed | --max-accel | --period | --threshold) return ;;
    --record | --trace) _qlx_files '*.csv'; return ;;
    --plot) _qlx_files '*.png'; return ;;
  esac

  local i command=
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --port | --baud | --address | --check | --feed | --gap-us | --late-answer-ms)
        [[ ${words[i + 1]} == = ]] && ((i++))
        ((i++))
        ;;
      -* | =) ;;
      *)
        command=${words[i]}
        break
        ;;
    esac
  done

  case $command in
    "")
      if [[ $cur == -* ]]; then
        _qlx_reply -W "--port --baud --address --check --feed --gap-us --late-answer-ms --strict
                       --version --help"
      else
        _qlx_reply -W "probe detect read write params update backup restore enable release
                       clear-fault save run stop pause estop move-rel move-abs stream flash
                       monitor check"
      fi
      ;;
    stream)
      if [[ $cur == -* ]]; then
        _qlx_reply -W "--points --seconds --mode --run --append --record --analyse --threshold
                       --trace --plot --json"
      else
        _qlx_files '*.txt'
      fi
      ;;
    check)
      if [[ $cur == -* ]]; then
        _qlx_reply -W "--max-speed --max-accel --mode --motion --period"
      else
        _qlx_files '*.txt'
      fi
      ;;
    flash)
      if [[ $cur == -* ]]; then
        _qlx_reply -W "--run --analyse --threshold --trace --plot --json"
      else
        _qlx_files '*.txt'
      fi
      ;;
    backup | restore) _qlx_files '*.txt' ;;
    monitor) _qlx_reply -W "--interval --count" ;;
    update)
      [[ $prev == = ]] && return
      _qlx_reply -W "baud= operation-mode= control-mode= planning-mode= period= alarm-limit=
                     run-mode= start-stop= amplitude= sine-period= run-count= flash-interval=
                     filter="
      compopt -o nospace
      ;;
  esac
}

_plotwick() {
  local cur prev words cword
  _qlx_words
  case $prev in
    --method) _qlx_reply -W "linear spline lagrange"; return ;;
    --mode) _qlx_reply -W "relative absolute"; return ;;
    --output) _qlx_files '*.txt'; return ;;
    --csv) _qlx_files '*.csv'; return ;;
    --png | --screenshot) _qlx_files '*.png'; return ;;
    --lang) _qlx_reply -W "zh en"; return ;;
    --formula | --keypoints | --period | --count | --eval | --normalise | --derive) return ;;
  esac
  if [[ $cur == -* ]]; then
    _qlx_reply -W "--formula --keypoints --method --period --count --mode --output --csv --png
                   --eval --normalise --derive --screenshot --lang --version --help"
  else
    _qlx_files '*.txt'
  fi
}

_qlx_drivesim() {
  local cur prev words cword
  _qlx_words
  case $prev in
    --check) _qlx_reply -W "crc xor"; return ;;
    --link | --log | --report) _qlx_files '*'; return ;;
    --stations | --baud | --turnaround-us | --frame-gap-ms | --erase-ms | --save-ms | --drop | \
      --corrupt | --delay | --delay-ms | --wrong-echo | --silent-after | --lose | --burst | \
      --burst-bits | --slip | --seed | --keep | --lag-ms | --max-speed | --max-accel) return ;;
  esac
  [[ $cur == -* ]] && _qlx_reply -W "--stations --check --link --baud --turnaround-us
                                     --frame-gap-ms --erase-ms --save-ms --lag-ms
                                     --max-speed --max-accel --drop --corrupt
                                     --delay --delay-ms --wrong-echo --silent-after --lose
                                     --burst --burst-bits --slip --seed
                                     --log --report --keep --version --help"
}

complete -F _qlx qlx
complete -F _qlxctl qlxctl
complete -F _plotwick plotwick
complete -F _qlx_drivesim qlx-drivesim

#!/usr/bin/env bash
# tools/progress.sh TITLE — turns ninja's "[done/total]" lines on standard
# input into the build's progress, each as it comes: one line kept up to
# date on a terminal, a line every tenth of the way in a log. TITLE is
# printed first, once a step other than CMake's look over the source tree
# shows there is something to build; nothing to build: nothing is said.
# A bash loop, not awk: mawk (Debian's awk) holds what it reads from a pipe.
set -uo pipefail
title=${1:?title}
tty=0
[ -t 1 ] && tty=1
started=0 total="" next_pct=0
while IFS= read -r line || [ -n "$line" ]; do
  [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
  [[ $line == *"Re-checking globbed directories"* ]] && continue
  done_=$((10#${BASH_REMATCH[1]})) all=$((10#${BASH_REMATCH[2]}))
  [ "$all" -gt 0 ] || continue
  if [ "$started" = 0 ]; then
    printf '%s\n' "$title"
    started=1
  fi
  # CMake re-running itself makes ninja count again from the start.
  if [ "$all" != "$total" ]; then
    total=$all
    next_pct=0
  fi
  pct=$((100 * done_ / all))
  if [ "$tty" = 1 ]; then
    printf '\r  %d/%d steps (%d%%)' "$done_" "$all" "$pct"
  elif [ "$pct" -ge "$next_pct" ]; then
    printf '  %d/%d steps (%d%%)\n' "$done_" "$all" "$pct"
    next_pct=$((pct - pct % 10 + 10))
  fi
done
if [ "$tty" = 1 ] && [ "$started" = 1 ]; then printf '\n'; fi
exit 0

# Sourced by the benches' run.sh once `work` names their scratch folder.
# measure CMD...: one run of the command, printed as "WALL_SECONDS
# CPU_SECONDS PEAK_MB" (cpu = user + system, which a busy machine disturbs
# less than wall time). best_of_three CMD...: the fastest of three runs by
# wall time, the machine being shared and noisy.
measure() {
  local report=$work/time.txt
  if ! /usr/bin/time -o "$report" -f "%e %U %S %M" "$@" >/dev/null 2>"$work/stderr.txt"; then
    echo "failed: $*" >&2
    cat "$work/stderr.txt" >&2
    return 1
  fi
  awk '{ printf "%s %.2f %.1f\n", $1, $2 + $3, $4 / 1024 }' "$report"
}

best_of_three() {
  local best="" line
  for _ in 1 2 3; do
    line=$(measure "$@")
    if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN{exit !(a<b)}'; then best=$line; fi
  done
  echo "$best"
}

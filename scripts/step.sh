# Sourced by the build and test scripts: `step NAME COMMAND…` runs the command and prints how long
# it took, so a slow step of CI shows in its log.
step() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "== step '$name': $((SECONDS - start)) s$([ "$status" = 0 ] || echo ", failed ($status)")" >&2
  return "$status"
}

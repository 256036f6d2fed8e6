# Sourced by the window drivers. find_window NAME [xdotool search options]:
# prints the first shown window whose name matches, waited for up to a
# minute; a search that met a window going away as it looked (the splash) is
# made again. Returns 1, saying so, when none came.
find_window() {
  local name=$1 id
  shift
  for _ in $(seq 600); do
    id=$(xdotool search "$@" --onlyvisible --name "$name" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "no window named $name" >&2
  return 1
}

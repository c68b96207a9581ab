# The local HTTPS git server (git_server.py) for bash scripts: the demo and the fetch benchmark.
# Source this file, then:
#   build_local_zarn                   builds build/demo/zarn for the local server; prints its path
#   start_git_server STATE_DIR HOME    starts the server, sets GIT_SERVER_PID and GIT_SERVER_PORT,
#                                      and gives HOME the .gitconfig and .curlrc that reach it
#   git_server_commit STATE_DIR REPO FILE TEXT   adds a commit to the server's copy of REPO
#   stop_git_server                    stops it and waits for it
# zarn itself is unchanged: git and curl read the server's address and certificate from HOME.

git_server_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
git_server_root=$(cd "$git_server_dir/../.." && pwd)
GIT_SERVER_PID=
GIT_SERVER_PORT=

# A release build whose installer digest is that of the server's script, so that even
# `zarn update` works against it.
build_local_zarn() {
  local build=$git_server_root/build/demo digest generator=()
  digest=$(sha256sum "$git_server_dir/install.sh" | cut -d' ' -f1)
  command -v ninja >/dev/null && generator=(-G Ninja)
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$git_server_root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=OFF >&2
  fi
  cmake -S "$git_server_root" -B "$build" -DZARN_INSTALLER_DIGEST="$digest" >/dev/null
  cmake --build "$build" --target zarn >&2
  echo "$build/zarn"
}

start_git_server() {
  local state=$1 home=$2 i
  mkdir -p "$state" "$home"
  python3 "$git_server_dir/git_server.py" "$state" >"$state/port" &
  GIT_SERVER_PID=$!
  # The server prints its port once it accepts connections.
  for ((i = 0; i < 1500; i++)); do
    [ -s "$state/port" ] && break
    if ! kill -0 "$GIT_SERVER_PID" 2>/dev/null; then
      GIT_SERVER_PID=
      echo "the local git server did not start" >&2
      return 1
    fi
    sleep 0.02
  done
  GIT_SERVER_PORT=$(cat "$state/port")
  cat >"$home/.gitconfig" <<EOF
[url "https://127.0.0.1:$GIT_SERVER_PORT/"]
	insteadOf = https://git.vesk.internal/
[http]
	sslCAInfo = $state/cert.pem
EOF
  cat >"$home/.curlrc" <<EOF
connect-to = git.vesk.internal:443:127.0.0.1:$GIT_SERVER_PORT
cacert = $state/cert.pem
EOF
}

git_server_commit() {
  local state=$1 repo=$2 file=$3 text=$4 message="Change $3"
  {
    printf 'commit refs/heads/master\ncommitter Vesk Demo <demo@vesk.internal> %s +0000\n' "$(date +%s)"
    printf 'data %d\n%s\n' "$(printf %s "$message" | wc -c)" "$message"
    printf 'from refs/heads/master^0\nM 100644 inline %s\n' "$file"
    printf 'data %d\n%s\n' "$(printf %s "$text" | wc -c)" "$text"
  } | git --git-dir "$state/git/vesK/$repo" fast-import --quiet
}

stop_git_server() {
  if [ -n "$GIT_SERVER_PID" ]; then
    kill "$GIT_SERVER_PID" 2>/dev/null || true
    wait "$GIT_SERVER_PID" 2>/dev/null || true
    GIT_SERVER_PID=
  fi
}

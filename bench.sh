#!/usr/bin/env bash
# Benchmarks: ./bench.sh lists them; ./bench.sh NAME [N] builds (Release),
# generates data of size N in a temporary folder and prints "key: value" lines.
set -euo pipefail
cd "$(dirname "$0")"
list() {
  echo "benchmarks:"
  for f in bench/bench_*.cpp; do
    [ -e "$f" ] || continue
    n=$(basename "$f" .cpp); n=${n#bench_}; echo "  ${n//_/-}"
  done
}
if [ $# -lt 1 ]; then list; exit 0; fi
name=$1; shift
target="bench_${name//-/_}"
if [ ! -f "bench/${target}.cpp" ]; then echo "unknown benchmark: $name" >&2; list >&2; exit 2; fi
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --parallel "$(nproc)" --target "$target" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "build-release/bench/$target" "$work" "$@"

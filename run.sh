#!/usr/bin/env bash
# Installs what is missing, builds and starts a program:
#   ./run.sh            the land program (Pratina)
#   ./run.sh building   the building program (Stavora)
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
case "${1:-land}" in
  land)     target=Pratina; exe=build/land/Pratina ;;
  building) target=Stavora; exe=build/building/Stavora ;;
  *) echo "usage: ./run.sh [land|building]" >&2; exit 2 ;;
esac
cmake --build build --parallel "$(nproc)" --target "$target"
exec "$exe"

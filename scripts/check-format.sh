#!/usr/bin/env bash
# Fails, naming the files, when a C++ file (tracked, or new and not ignored) is not formatted by
# the repository's .clang-format. `bash scripts/check-format.sh --fix` formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.hpp' '*.h' | sort -u)
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${existing[@]}"
  exit 0
fi
# clang-format names each badly formatted file in its "code should be clang-formatted" errors.
mapfile -t off < <(printf '%s\0' "${existing[@]}" |
  xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 >/dev/null |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#off[@]} -gt 0 ]; then
  echo "Not formatted by .clang-format (run bash scripts/check-format.sh --fix):" >&2
  printf '  %s\n' "${off[@]}" >&2
  exit 1
fi
echo "Formatting checked: ${#existing[@]} files"

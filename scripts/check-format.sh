#!/usr/bin/env bash
# Fails, naming them, when C++ sources differ from what clang-format writes under the
# project's .clang-format. Only the project's own sources count: the files git tracks
# (build output never is), without third-party folders.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.cc' ':!:**/third_party/**' ':!:**/vendor/**')
else
  mapfile -t files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \) \
    -not -path '*/third_party/*' -not -path '*/vendor/*' | sort)
fi

# One run over all the files; each difference is reported as "<file>:<line>:<col>: error: …".
if ! report=$(clang-format --style=file --dry-run --Werror "${files[@]}" 2>&1); then
  echo "These files differ from .clang-format (run: clang-format -i FILE):" >&2
  grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi

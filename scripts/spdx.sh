#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The licence line every source file starts with:
#   SPDX-License-Identifier: GPL-3.0-or-later
# in the file's own comment syntax, on the first line, or on the second after a shebang.
#
#   bash scripts/spdx.sh add [TOP]     adds the line to every source file that lacks it
#   bash scripts/spdx.sh check [TOP]   lists the source files that lack it; exit 1 if any
#
# Source files are C and C++ (.c .cc .cpp .h .hpp), Java (.java, .java.in), CMake
# (CMakeLists.txt, .cmake, .cmake.in) and shell (.sh, or a shell shebang on the first
# line). In a git work tree they are the files git knows (tracked, or new and not
# ignored); elsewhere every file below TOP outside build folders.
set -euo pipefail
mode=${1:-}
top=${2:-$(cd "$(dirname "$0")/.." && pwd)}
identifier='SPDX-License-Identifier: GPL-3.0-or-later'
[[ $mode == add || $mode == check ]] || { echo "usage: $0 add|check [TOP]" >&2; exit 2; }
cd "$top"

list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . \( -name .git -o -name 'build' -o -name 'build-*' \) -prune -o -type f -printf '%P\0'
  fi
}

# Prints the comment leader for a source file, nothing for any other file.
comment_leader() {
  local file=$1 first
  case $file in
    *.c | *.cc | *.cpp | *.h | *.hpp | *.java | *.java.in) echo '//'; return ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.cmake.in | *.sh) echo '#'; return ;;
  esac
  IFS= read -r first <"$file" 2>/dev/null || true
  [[ $first =~ ^#!.*[/\ ](ba|da|k|z)?sh([[:space:]]|$) ]] && echo '#'
  return 0
}

missing=()
while IFS= read -r -d '' file; do
  [[ -f $file && ! -L $file ]] || continue
  leader=$(comment_leader "$file")
  [[ -n $leader ]] || continue
  line="$leader $identifier"
  first=$(sed -n 1p "$file")
  if [[ $first == '#!'* ]]; then position=2; else position=1; fi
  [[ $(sed -n "${position}p" "$file") == "$line" ]] && continue
  if [[ $mode == check ]]; then
    missing+=("$file")
    continue
  fi
  # Rewrite in place (cat >) so the file keeps its mode, the executable bit included.
  content=$(cat "$file"; echo x)
  content=${content%x}
  if [[ $position == 2 ]]; then
    rest=${content#"$first"}
    printf '%s\n%s\n%s' "$first" "$line" "${rest#$'\n'}" >"$file"
  else
    printf '%s\n%s' "$line" "$content" >"$file"
  fi
  echo "added: $file"
done < <(list_files)

if [[ $mode == check ]]; then
  if [[ ${#missing[@]} -gt 0 ]]; then
    echo "${#missing[@]} source files lack the line '$identifier' at the top (bash scripts/spdx.sh add adds it):"
    printf '  %s\n' "${missing[@]}"
    exit 1
  fi
  echo "every source file starts with '$identifier'"
fi

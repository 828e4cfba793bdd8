#!/bin/sh
# Checks that a build of ztGfx exports exactly the functions listed (one
# demangled signature a line): nothing missing, nothing more.
# usage: check_exports.sh LIBRARY EXPECTED
set -eu
# Weak instantiations of the standard library's templates (std::min and
# friends, which a compiler may leave out of line) are not the library's.
actual=$(nm -D -C --defined-only "$1" |
  awk '$2 ~ /^[TWiu]$/ && $3 !~ /^_(init|fini)$/ {
         kind = $2; sub(/^[^ ]+ [^ ]+ /, "");
         if (!(kind == "W" && $0 ~ /std::/)) print }' | sort)
expected=$(sort "$2")
if [ "$actual" != "$expected" ]; then
  echo "exports of $1 differ from $2:"
  diff -u "$2" - <<EOT || true
$actual
EOT
  exit 1
fi
echo "$(printf '%s\n' "$actual" | wc -l) exports as listed"

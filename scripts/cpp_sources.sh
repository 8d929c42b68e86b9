# Sourced by the source checks, with no arguments of its own: with no files given, the checker's
# arguments become the C++ files git knows (third_party aside), named from the repository's root.
if [ $# -eq 0 ]; then
  cd "$root"
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cpp.in' | grep -v '^third_party/' || true)
  set -- "${files[@]}"
fi

#!/usr/bin/env bash
# Refuses QCoro::waitFor (and `using namespace QCoro`, which lets a bare waitFor find it): it waits
# forever on a task that fails, so a test or benchmark hangs without a word. Tests wait with the
# testkit's waitFor (tests/testkit/wait.h), benchmarks with benchWait (bench/bench_wait.h); those two
# headers are the only places that may name it. Comments are not read.
#   scripts/check_waitfor.sh            checks the C++ files git knows
#   scripts/check_waitfor.sh FILE...    checks the given files
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -eq 0 ]; then
  cd "$root"
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cpp.in' \
    | grep -v -e '^third_party/' -e '^tests/testkit/' -e '^bench/bench_wait\.h$' || true)
  set -- "${files[@]}"
fi
[ $# -gt 0 ] || exit 0

exec perl -e '
use strict;
use warnings;

my $failed = 0;
for my $file (@ARGV) {
    open my $fh, "<", $file or die "$file: $!\n";
    local $/;
    my $src = <$fh>;
    close $fh;
    next unless $src =~ /QCoro/;
    # Comments become blanks, their line breaks kept for the line numbers.
    $src =~ s{(//[^\n]*|/\*.*?\*/)}{ (my $c = $1) =~ s/[^\n]//g; " $c" }gse;
    my $line = 1;
    for my $text (split /\n/, $src, -1) {
        if ($text =~ /\bQCoro\s*::\s*waitFor\b/ || $text =~ /\busing\s+namespace\s+QCoro\b/) {
            (my $shown = $text) =~ s/^\s+//;
            print STDERR "$file:$line: QCoro::waitFor waits forever on a failing task; use the testkit\x27s "
                . "waitFor (tests/testkit/wait.h) or benchWait (bench/bench_wait.h): $shown\n";
            $failed = 1;
        }
        ++$line;
    }
}
exit($failed ? 1 : 0);
' "$@"

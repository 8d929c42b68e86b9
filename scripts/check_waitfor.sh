#!/usr/bin/env bash
# Refuses QCoro::waitFor (and `using namespace QCoro` or another name for QCoro, which let a call
# that does not say QCoro::waitFor find it): it waits forever on a task that fails, so a test or
# benchmark hangs without a word. Tests wait with the testkit's waitFor (tests/testkit/wait.h),
# benchmarks with benchWait (bench/bench_wait.h); neither calls it, and the whole tree is checked, the
# testkit included. Comments and literals are not read.
#   scripts/check_waitfor.sh            checks the C++ files git knows
#   scripts/check_waitfor.sh FILE...    checks the given files
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/cpp_sources.sh"
[ $# -gt 0 ] || exit 0

exec perl -I"$root/scripts" -e '
use strict;
use warnings;
use cpp_text qw(strip);

my $failed = 0;
for my $file (@ARGV) {
    open my $fh, "<", $file or die "$file: $!\n";
    local $/;
    my $src = <$fh>;
    close $fh;
    next unless $src =~ /QCoro/;
    # Comments and literals become blanks, their line breaks kept for the line numbers; a directive
    # stays (a macro may name it).
    $src = strip($src, 1);
    my $line = 1;
    for my $text (split /\n/, $src, -1) {
        if ($text =~ /\bQCoro\s*::\s*waitFor\b/ || $text =~ /\busing\s+namespace\s+QCoro\b/
            || $text =~ /\bnamespace\s+\w+\s*=\s*(?:::\s*)?QCoro\s*;/) {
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

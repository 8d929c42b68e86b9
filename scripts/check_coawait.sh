#!/usr/bin/env bash
# Checks that every co_await stands alone: as a statement (`co_await x;`), as the whole operand of
# `co_return`, or as the whole right-hand side of a declaration or a plain assignment. A co_await
# inside `?:`, a function argument, a condition, a braced list or any other compound expression is
# refused: GCC 12 destroys the temporaries of such expressions twice.
#   scripts/check_coawait.sh            checks the C++ files git knows
#   scripts/check_coawait.sh FILE...    checks the given files
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/cpp_sources.sh"
[ $# -gt 0 ] || exit 0

exec perl -I"$root/scripts" -e '
use strict;
use warnings;
use cpp_text qw(strip);

my ($file, @toks, $pos, $bad);

sub tokenize {
    my ($src) = @_;
    my @t;
    my $line = 1;
    pos($src) = 0;
    while (pos($src) < length $src) {
        if ($src =~ /\G(\s+)/gc) { $line += ($1 =~ tr/\n//); }
        elsif ($src =~ /\G(\w+|::|->|==|!=|<=|>=|&&|\|\||<<=|>>=|[-+*\/%&|^]=|\+\+|--|<<|.)/gc) {
            push @t, { v => $1, line => $line };
        }
    }
    return @t;
}

my %close = ("(" => ")", "[" => "]", "{" => "}");

sub group {
    my ($end) = @_;
    my @items;
    while ($pos < @toks) {
        my $t = $toks[$pos++];
        if (exists $close{$t->{v}}) {
            push @items, { v => $t->{v}, line => $t->{line}, items => group($close{$t->{v}}) };
        } elsif (defined $end && $t->{v} eq $end) {
            return \@items;
        } elsif ($t->{v} !~ /^[)\]}]$/) {
            push @items, $t;
        }
    }
    return \@items;
}

sub isgroup { my ($i, $open) = @_; return $i->{items} && (!defined $open || $i->{v} eq $open); }

sub text {
    my @parts = map { isgroup($_) ? $_->{v} . " " . text(@{ $_->{items} }) . " " . $close{ $_->{v} } : $_->{v} } @_;
    return join " ", @parts;
}

sub refuse {
    my ($line, $what, @items) = @_;
    my $shown = text(@items);
    $shown = substr($shown, 0, 160) . " ..." if length $shown > 160;
    print STDERR "$file:$line: co_await $what: $shown\n";
    $bad = 1;
}

# A brace list after a parameter list, a capture list, "mutable" or a trailing return type is a
# lambda body; elsewhere inside an expression it is a braced list.
sub lambda_body {
    my @before = @_;
    return 0 unless @before;
    my $last = $before[-1];
    return 1 if isgroup($last, "(") || isgroup($last, "[");
    return 1 if !isgroup($last) && $last->{v} =~ /^(mutable|noexcept|constexpr)$/;
    for (my $i = $#before; $i >= 0; --$i) {
        return 0 if isgroup($before[$i], "[") || isgroup($before[$i], "(");
        return 1 if !isgroup($before[$i]) && $before[$i]->{v} eq "->";
    }
    return 0;
}

# Inside an expression: every co_await is refused, lambda bodies are scopes of their own.
sub expression {
    my ($where, @items) = @_;
    for my $k (0 .. $#items) {
        my $i = $items[$k];
        if (isgroup($i, "{")) {
            if (lambda_body(@items[0 .. $k - 1])) { scope(@{ $i->{items} }); }
            else { expression("in a braced list", @{ $i->{items} }); }
        } elsif (isgroup($i)) {
            expression($i->{v} eq "(" ? "in parentheses (an argument or a condition)" : "in brackets",
                @{ $i->{items} });
        } elsif ($i->{v} eq "co_await") {
            refuse($i->{line}, $where, @items);
        }
    }
}

sub statement {
    my @s = @_;
    return unless @s;
    for my $k (0 .. $#s) {
        my $i = $s[$k];
        next unless isgroup($i);
        if (isgroup($i, "{")) {
            if (lambda_body(@s[0 .. $k - 1])) { scope(@{ $i->{items} }); }
            else { expression("in a braced list", @{ $i->{items} }); }
        } else {
            expression($i->{v} eq "(" ? "in parentheses (an argument or a condition)" : "in brackets",
                @{ $i->{items} });
        }
    }
    # Leading labels and control keywords belong to the statement around this one.
    for (;;) {
        last unless @s && !isgroup($s[0]);
        my $v = $s[0]->{v};
        if ($v =~ /^(else|do|try)$/) { shift @s; next; }
        if ($v =~ /^(if|while|for|switch)$/) {
            shift @s;
            shift @s if @s && !isgroup($s[0]) && $s[0]->{v} eq "constexpr";
            shift @s if @s && isgroup($s[0], "(");
            next;
        }
        if ($v eq "case" || $v eq "default" || (@s > 1 && $v =~ /^\w+$/ && !isgroup($s[1]) && $s[1]->{v} eq ":")) {
            my $colon = 0;
            ++$colon while $colon < @s && (isgroup($s[$colon]) || $s[$colon]->{v} ne ":");
            splice @s, 0, $colon + 1;
            next;
        }
        last;
    }
    my @at = grep { !isgroup($s[$_]) && $s[$_]->{v} eq "co_await" && !($_ > 0 && !isgroup($s[$_ - 1]) && $s[$_ - 1]->{v} eq "operator") } 0 .. $#s;
    return unless @at;
    if (@at > 1) { refuse($s[$at[1]]->{line}, "twice in one statement", @s); return; }
    my $k = $at[0];
    my @before = @s[0 .. $k - 1];
    my @after = @s[$k + 1 .. $#s];
    my $alone = !@before || (@before == 1 && $before[0]->{v} eq "co_return");
    if (!$alone && !isgroup($before[-1]) && $before[-1]->{v} eq "=") {
        $alone = !grep { !isgroup($_) && $_->{v} =~ /^(\?|:|co_return|return|co_await)$/ } @before;
    }
    unless ($alone) { refuse($s[$k]->{line}, "inside an expression", @s); return; }
    shift @after if @after && !isgroup($after[0]) && $after[0]->{v} =~ /^[*&]$/;
    # The operand is one postfix expression: names, member access, template arguments and calls.
    my ($angle, $rest) = (0, 0);
    for my $i (@after) {
        next if isgroup($i);
        my $v = $i->{v};
        if ($v eq "<") { ++$angle; next; }
        if ($v eq ">") { --$angle; next; }
        next if $v =~ /^(\w+|::|\.|->)$/ || ($v eq "," && $angle > 0);
        $rest = 1;
    }
    refuse($s[$k]->{line}, "followed by more expression", @s) if $rest || !@after;
}

# A block: statements end at ";" and at the body of a compound statement.
sub scope {
    my @items = @_;
    my @s;
    for my $i (@items) {
        if (!isgroup($i) && $i->{v} eq ";") { statement(@s); @s = (); next; }
        if (isgroup($i, "{")) {
            my $last = @s ? $s[-1] : undef;
            my $declaration = @s && !isgroup($s[0]) && $s[0]->{v} =~ /^(namespace|class|struct|union|enum|extern|template)$/;
            my $block = !$last || isgroup($last, "(") || isgroup($last, "{") || $declaration
                || (!isgroup($last) && $last->{v} =~ /^(else|do|try|const|override|final|noexcept|:)$/);
            if ($block && (!lambda_body(@s) || $declaration)) { statement(@s); @s = (); scope(@{ $i->{items} }); next; }
            if ($block) { statement(@s, $i); @s = (); next; }
        }
        push @s, $i;
    }
    statement(@s);
}

my $failed = 0;
for my $name (@ARGV) {
    $file = $name;
    open my $fh, "<", $file or die "$file: $!\n";
    local $/;
    my $src = <$fh>;
    close $fh;
    next unless $src =~ /\bco_await\b/;
    # Comments, preprocessor lines and literals become blanks (literals a single operand token).
    @toks = tokenize(strip($src));
    $pos = 0;
    $bad = 0;
    scope(@{ group(undef) });
    $failed ||= $bad;
}
exit($failed ? 1 : 0);
' "$@"

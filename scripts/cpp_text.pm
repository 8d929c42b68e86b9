# What the source checks read of a C++ file: its text with the comments and literals blanked out, so
# that a word inside them is never taken for code. Used by check_coawait.sh and check_waitfor.sh.
package cpp_text;
use strict;
use warnings;
use Exporter 'import';
our @EXPORT_OK = qw(blank strip);

# The line breaks of `text` after `keep`: what a blanked stretch leaves, so that line numbers hold.
sub blank { my ($text, $keep) = @_; (my $lines = $text) =~ s/[^\n]//g; return ($keep // "") . $lines; }

# Comments become blanks and literals (strings, raw strings, characters) the single token `_lit_`;
# preprocessor lines become blanks too unless `keep_directives` is true.
sub strip {
    my ($src, $keep_directives) = @_;
    my $out = "";
    pos($src) = 0;
    while (pos($src) < length $src) {
        if ($src =~ /\G(\/\/[^\n]*)/gc) { $out .= " "; }
        elsif ($src =~ /\G(\/\*.*?\*\/)/gcs) { $out .= " " . blank($1); }
        elsif ($src =~ /\G((?:u8|[uUL])?R"([^()\\\s]{0,16})\(.*?\)\2")/gcs) { $out .= " _lit_ " . blank($1); }
        elsif ($src =~ /\G((?:u8|[uUL])?"(?:[^"\\\n]|\\.)*")/gc) { $out .= " _lit_ "; }
        elsif ($src =~ /\G((?<![0-9A-Fa-f])(?:u8|[uUL])?\x27(?:[^\x27\\\n]|\\.)+\x27)/gc) { $out .= " _lit_ "; }
        elsif (!$keep_directives && $src =~ /\G(^[ \t]*#(?:[^\n]*\\\n)*[^\n]*)/gcm) { $out .= blank($1); }
        elsif ($src =~ /\G([^\/"\x27#RuUL]+|.)/gcs) { $out .= $1; }
    }
    return $out;
}

1;

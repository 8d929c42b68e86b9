#!/usr/bin/env bash
# Runs a sample binary of the shared test main() as CTest runs every test binary and checks its
# order's seed: drawn anew for each run unless one is fixed, heading the output, and named by the
# line a failed run ends with, which repeats that very order (with the run's shard, when it was one).
#   test_order_test.sh <sample binary> <work folder> seed=<the fixed seed, or nothing> <CTest's arguments>...
set -uo pipefail
sample="$1"
work="$2"
fixed="${3#seed=}"
shift 3
order=("$@")
label=test_order
source "$(dirname "${BASH_SOURCE[0]}")/check_cases.sh"
# The seventh test: on the second of two shards.
export ORDER_SAMPLE_FAIL=OrderSouth.Four
unset GTEST_RANDOM_SEED GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX

seed_of() { sed -n "s/^Note: Randomizing tests' orders with a seed of \([0-9]*\) .*/\1/p" "$1" | head -n 1; }
order_of() { grep '^\[ RUN      \]' "$1" | sed 's/^\[ RUN      \] //'; }
repeat_of() { sed -n 's/^Repeat this order: //p' "$1"; }

# Two runs as CTest makes them, a moment apart.
"$sample" "${order[@]}" >"$work/first.out" 2>&1
"$sample" "${order[@]}" >"$work/second.out" 2>&1
first=$(seed_of "$work/first.out")
second=$(seed_of "$work/second.out")
if [ -n "$first" ] && [ -n "$second" ]; then record "Heading" true; else record "Heading" false "no seed heads the output"; fi
if [ -n "$fixed" ] && [ "$fixed" != 0 ]; then
  if [ "$first" = "$fixed" ] && [ "$second" = "$fixed" ]; then record "Fixed" true
  else record "Fixed" false "runs took $first and $second, not the fixed $fixed"; fi
else
  if [ "$first" != "$second" ]; then record "Drawn" true
  else record "Drawn" false "two runs took the same seed $first"; fi
fi

# The failed run's last line names its seed and repeats its order.
line=$(repeat_of "$work/first.out")
expected="$sample --gtest_shuffle --gtest_random_seed=$first"
if [ "$line" = "$expected" ]; then record "RepeatLine" true
else record "RepeatLine" false "the line is '$line', not '$expected'"; fi
if [ "$(tail -n 1 "$work/first.out")" = "Repeat this order: $line" ]; then record "RepeatLineLast" true
else record "RepeatLineLast" false "not the last line: $(tail -n 1 "$work/first.out")"; fi
read -r -a again <<<"$line"
"${again[@]}" >"$work/again.out" 2>&1
if [ -n "$(order_of "$work/first.out")" ] && [ "$(order_of "$work/again.out")" = "$(order_of "$work/first.out")" ]; then
  record "Repeats" true
else
  record "Repeats" false "the repeated run took another order"
fi

# With no seed on the command line, one in the environment fixes the run's order.
if [ -z "$fixed" ] || [ "$fixed" = 0 ]; then
  GTEST_RANDOM_SEED="$first" "$sample" "${order[@]}" >"$work/env.out" 2>&1
  if [ "$(seed_of "$work/env.out")" = "$first" ] && [ "$(order_of "$work/env.out")" = "$(order_of "$work/first.out")" ]; then
    record "EnvironmentSeed" true
  else
    record "EnvironmentSeed" false "GTEST_RANDOM_SEED=$first ran with $(seed_of "$work/env.out")"
  fi
fi

# A passing run prints no such line.
ORDER_SAMPLE_FAIL= "$sample" "${order[@]}" >"$work/pass.out" 2>&1
if [ -z "$(repeat_of "$work/pass.out")" ]; then record "PassingRun" true
else record "PassingRun" false "a passing run printed '$(repeat_of "$work/pass.out")'"; fi

# A shard (the failing test is on the second of two) repeats with its shard.
GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1 "$sample" "${order[@]}" >"$work/shard.out" 2>&1
shard=$(repeat_of "$work/shard.out")
expected="GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1 $sample --gtest_shuffle --gtest_random_seed=$(seed_of "$work/shard.out")"
if [ "$shard" = "$expected" ]; then record "ShardLine" true
else record "ShardLine" false "the line is '$shard', not '$expected'"; fi
read -r -a again <<<"$shard"
env "${again[@]}" >"$work/shard_again.out" 2>&1
if [ -n "$(order_of "$work/shard.out")" ] && [ "$(order_of "$work/shard_again.out")" = "$(order_of "$work/shard.out")" ]; then
  record "ShardRepeats" true
else
  record "ShardRepeats" false "the repeated shard took another order"
fi

finish

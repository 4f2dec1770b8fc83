#!/usr/bin/env bash
# Runs one test program whole (every test in one process, as an IDE or --gtest_filter does),
# shuffled and twice over, first from the project root and then from the program's build folder,
# each time with a temporary folder of its own that must be empty when the program ends.
#   run_whole.sh PROGRAM PROJECT_ROOT      (MH_SHUFFLE_SEED=N repeats an order)
set -euo pipefail
program=$(realpath "$1")
root=$2
name=$(basename "$program")
# A seed of our own, printed, so that a failing order can be played again.
seed=${MH_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/mh_whole_${name}_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
for dir in "$root" "$(dirname "$program")"; do
  tmp="$scratch/tmp"
  mkdir "$tmp"
  echo "$name: whole, shuffled (seed $seed), twice, from $dir"
  if ! (cd "$dir" && TMPDIR="$tmp" TEST_TMPDIR="$tmp" "$program" --gtest_shuffle \
          --gtest_random_seed="$seed" --gtest_repeat=2 --gtest_brief=1); then
    echo "$name failed run whole from $dir; MH_SHUFFLE_SEED=$seed repeats the order" >&2
    exit 1
  fi
  left=$(ls -A "$tmp")
  if [[ -n "$left" ]]; then
    echo "$name left files in its temporary folder when run from $dir: $(echo $left)" >&2
    exit 1
  fi
  rmdir "$tmp"
done

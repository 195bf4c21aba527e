#!/usr/bin/env bash
# Builds the threaded tests with ThreadSanitizer (a build of its own: it cannot be
# combined with AddressSanitizer) and runs them: the audio mixer's stress test, where one
# thread plays and stops clips while another mixes, and the OpenAL output with its feeder
# thread on OpenAL Soft's null driver, and the clip readers, which the feeder thread
# also reads from. CI runs it after scripts/test.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VX_TSAN_BUILD_DIR:-$root/build/tsan}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_TSAN=ON -DVX_TESTS=ON
cmake --build "$build" -j "${VX_JOBS:-$(nproc)}" --target audio_mixer_tests audio_output_tests audio_tests

export ALSOFT_DRIVERS=null
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1} suppressions=$root/scripts/tsan.supp"
"$build/tests/audio_mixer_tests"
"$build/tests/audio_output_tests"
"$build/tests/audio_tests"

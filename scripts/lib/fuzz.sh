# Building and running the libFuzzer targets, for scripts/test (a short run
# of each) and scripts/fuzz (the long run before a release). Sourced after
# common.sh.

# fuzz_build BUILD_DIR [CMAKE_ARGS...] : configures and builds every fuzz target with clang.
fuzz_build() {
    local build="$1"
    shift
    CC=clang CXX=clang++ cmake -S "$TESSARY_ROOT" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_BUILD_FUZZ=ON \
        -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=OFF -DTESSARY_WERROR=ON "$@" || return 1
    # Only the targets and what they link: the window's library is not one of them.
    local targets
    targets="$(awk '{ print $1 }' "$build/fuzz/targets.txt")"
    # shellcheck disable=SC2086 # one word per target
    cmake --build "$build" -j "$(jobs_count)" --target $targets
}

# fuzz_one BUILD_DIR TARGET SEEDS SECONDS WORKERS : one target's run, its log
# in BUILD_DIR/fuzz/TARGET.log and its verdict (0 or 1) in TARGET.status.
fuzz_one() {
    local build="$1" target="$2" corpus="$3" seconds="$4" workers="$5"
    local dir="$build/fuzz"
    local work="$dir/corpus-$target" crashes="$dir/crashes/$target"
    mkdir -p "$work" "$crashes"
    local options=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="$crashes/")
    # Several workers fuzz in child processes, whose first step drops an
    # input that crashes without failing the run: every seed is tried in
    # one process first, so that a crash found before fails every run after.
    local searched=0
    if [ "$workers" -gt 1 ]; then
        "$dir/$target" "${options[@]}" -runs=0 "$work" "$corpus" > "$dir/$target.log" 2>&1 \
            && "$dir/$target" "${options[@]}" -fork="$workers" -max_total_time="$seconds" "$work" "$corpus" \
                >> "$dir/$target.log" 2>&1 || searched=1
    else
        "$dir/$target" "${options[@]}" -max_total_time="$seconds" "$work" "$corpus" > "$dir/$target.log" 2>&1 \
            || searched=1
    fi
    echo "$searched" > "$dir/$target.status"
}

# fuzz_run BUILD_DIR SECONDS WORKERS [TARGET...] : runs each target (every one
# when none is named) for SECONDS on WORKERS processes, starting from its seeds
# and the corpus that earlier runs grew in BUILD_DIR/fuzz/corpus-TARGET. As
# many targets run side by side as there are jobs for their workers, so the
# time each gets is the same on a small machine and a large one. A crash
# leaves its input in BUILD_DIR/fuzz/crashes/TARGET/. Sets FUZZ_PASSED and FUZZ_FAILED.
fuzz_run() {
    local build="$1" seconds="$2" workers="$3"
    shift 3
    local wanted=" $* "
    local at_once=$(($(jobs_count) / workers))
    [ "$at_once" -ge 1 ] || at_once=1
    FUZZ_PASSED=0
    FUZZ_FAILED=0
    local target corpus
    local -a started=() seeds=()
    while read -r target corpus; do
        [ -n "$target" ] || continue
        if [ $# -gt 0 ] && [[ "$wanted" != *" $target "* ]]; then
            continue
        fi
        while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do
            wait -n || true
        done
        echo "fuzz: $target for ${seconds}s on $workers worker(s) (seeds: $corpus)"
        rm -f "$build/fuzz/$target.status"
        fuzz_one "$build" "$target" "$corpus" "$seconds" "$workers" &
        started+=("$target")
        seeds+=("$corpus")
    done < "$build/fuzz/targets.txt"
    wait
    local i
    for i in "${!started[@]}"; do
        target="${started[$i]}"
        if [ "$(cat "$build/fuzz/$target.status" 2> /dev/null)" = 0 ]; then
            FUZZ_PASSED=$((FUZZ_PASSED + 1))
        else
            FUZZ_FAILED=$((FUZZ_FAILED + 1))
            echo "fuzz: $target FAILED; its log:" >&2
            tail -n 60 "$build/fuzz/$target.log" >&2
            echo "fuzz: the input is in $build/fuzz/crashes/$target/; once mended, copy it into ${seeds[$i]}/ as a seed" >&2
        fi
    done
}

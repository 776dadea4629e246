# Building and running the libFuzzer targets, for scripts/test (a short run
# of each) and scripts/fuzz (the long run before a release). Sourced after
# common.sh.

# fuzz_build BUILD_DIR [CMAKE_ARGS...] : configures and builds every fuzz target with clang.
fuzz_build() {
    local build="$1"
    shift
    CC=clang CXX=clang++ cmake -S "$TESSARY_ROOT" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_BUILD_FUZZ=ON \
        -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=OFF -DTESSARY_WERROR=ON "$@"
    cmake --build "$build" -j "$(jobs_count)"
}

# fuzz_run BUILD_DIR SECONDS WORKERS [TARGET...] : runs each target (every one
# when none is named) for SECONDS on WORKERS processes, starting from its seeds
# and the corpus that earlier runs grew in BUILD_DIR/fuzz/corpus-TARGET. A crash
# leaves its input in BUILD_DIR/fuzz/crashes/TARGET/. Sets FUZZ_PASSED and FUZZ_FAILED.
fuzz_run() {
    local build="$1" seconds="$2" workers="$3"
    shift 3
    local wanted=" $* "
    FUZZ_PASSED=0
    FUZZ_FAILED=0
    local target corpus
    while read -r target corpus; do
        [ -n "$target" ] || continue
        if [ $# -gt 0 ] && [[ "$wanted" != *" $target "* ]]; then
            continue
        fi
        local dir="$build/fuzz"
        local work="$dir/corpus-$target" crashes="$dir/crashes/$target"
        mkdir -p "$work" "$crashes"
        local options=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="$crashes/")
        echo "fuzz: $target for ${seconds}s on $workers worker(s) (seeds: $corpus)"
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
        if [ "$searched" -eq 0 ]; then
            FUZZ_PASSED=$((FUZZ_PASSED + 1))
        else
            FUZZ_FAILED=$((FUZZ_FAILED + 1))
            echo "fuzz: $target FAILED; its log:" >&2
            tail -n 60 "$dir/$target.log" >&2
            echo "fuzz: the input is in $crashes/; once mended, copy it into $corpus/ as a seed" >&2
        fi
    done < "$build/fuzz/targets.txt"
}

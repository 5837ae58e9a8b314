# The builds and test runs of scripts/test's parts, shared with scripts/stress. Source it after
# setting `root` (the source tree) and `builds` (where the build folders lie).

# The tests mostly wait on the virtual line and on timers: more of them than processors keep the
# processors busy, and the waits they do are bounded only by the hang limit
# (tests/support/hang_limit.h), so a loaded machine slows them but does not fail them.
test_jobs=${QLX_TEST_JOBS:-$((2 * $(nproc)))}

# Sanitizer findings end the program with an error and a full report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

clang_args="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQLX_BENCHMARKS=OFF"
# What the suites without windows need: their test programs and the programs they start.
no_windows=(link_tests kolvane_open_probe kolvane_c_client platform_tests sim_tests qlx-drivesim
            test_console_comm test_console_run test_console_cli qlxctl test_console_analysis
            test_editor_math editor_generation_tests plotwick test_editor_app)

build() {  # build DIR "CMAKE ARGS" [TARGET...]; new build folders use Ninja
  local dir=$1 args=$2
  shift 2
  CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja} QLX_BUILD_DIR=$dir QLX_CMAKE_ARGS=$args \
    "$root/scripts/build" "$@"
}

suite() {  # suite DIR [CTEST ARGS...]: window tests render offscreen, the 3D view under Xvfb
  local dir=$1
  shift
  (cd "$dir" && xvfb-run -a -s "-screen 0 1600x1000x24" \
     ctest --output-on-failure -j "$test_jobs" --timeout 600 "$@")
}

part_dir() {  # part_dir PART: the build folder of plain, asan or tsan
  case $1 in
    plain) echo "$builds/build" ;;
    asan) echo "$builds/build-asan" ;;
    tsan) echo "$builds/build-tsan" ;;
  esac
}

build_part() {  # build_part plain|asan|tsan
  case $1 in
    plain) build "$(part_dir plain)" "" ;;
    asan) build "$(part_dir asan)" "$clang_args -DQLX_SANITIZE=address,undefined" ;;
    tsan) build "$(part_dir tsan)" "$clang_args -DQLX_SANITIZE=thread" "${no_windows[@]}" ;;
  esac
}

suite_part() {  # suite_part plain|asan|tsan [CTEST ARGS...]
  local part=$1
  shift
  case $part in
    tsan) suite "$(part_dir tsan)" -E '_NOT_BUILT|^packaging[.]' "$@" ;;
    *) suite "$(part_dir "$part")" "$@" ;;
  esac
}

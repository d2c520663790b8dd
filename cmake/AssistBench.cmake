# Times the assist analysis over the longest recording a pass can hold. CTest runs it
# once, briefly, as a smoke test; the figures come from running it by hand.
find_package (benchmark REQUIRED)
add_executable (kelvane_assist_bench bench/AssistBench.cpp)
target_link_libraries (kelvane_assist_bench PRIVATE kelvane_core benchmark::benchmark)
add_test (NAME AssistBench.Smoke COMMAND kelvane_assist_bench --benchmark_min_time=0.01)

# kelvane_dsp_bench: the signal-path units alone (oversampling filters, vector math);
# the whole processBlock is kelvane_bench's.
find_package (benchmark REQUIRED)
add_executable (kelvane_dsp_bench
    ${CMAKE_CURRENT_LIST_DIR}/OversamplerBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VectorMathBench.cpp)
target_link_libraries (kelvane_dsp_bench PRIVATE kelvane_core benchmark::benchmark_main)
if (KELVANE_TESTS)
    add_test (NAME DspBench.Smoke COMMAND kelvane_dsp_bench --benchmark_min_time=0.001)
endif ()

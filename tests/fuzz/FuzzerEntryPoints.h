#pragma once

#include <cstddef>
#include <cstdint>

// The entry points libFuzzer calls, declared before each target defines them.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

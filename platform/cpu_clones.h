// V6_CPU_CLONES("avx2", ..., "default") makes a function in one copy per processor kind,
// the best one chosen once when the program loads. Only an ELF loader can choose (Linux);
// elsewhere (Windows) the function is built once, for the processor the build targets.
// Every copy gives the same pixels: the choice is speed only.
#pragma once

#if defined(__ELF__)
#define V6_CPU_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#else
#define V6_CPU_CLONES(...)
#endif

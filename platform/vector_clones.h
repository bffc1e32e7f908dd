// Copies of a hot function built for wider vector instructions, the widest the processor has
// picked when the program starts. Only x86 processors have such a choice, and only an ELF
// loader (Linux) makes it; elsewhere (the web page's WebAssembly, Windows) the function is
// built once.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && defined(__ELF__)
#define V6_VECTOR_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#else
#define V6_VECTOR_CLONES(...)
#endif

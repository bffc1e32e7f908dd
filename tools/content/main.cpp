// The content generator's entry: v6gen CONTENT_DIR OUT_DIR EMBED_SOURCE.
#include <chrono>
#include <cstdio>

#include "tools/content/generator.h"

int main(int argc, char** argv) {
  // Three arguments plus the program name make four. Exit status 2 marks wrong usage and 1 a
  // failed generation, so a build script can tell them apart.
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR OUT_DIR EMBED_SOURCE\n", argv[0]);
    return 2;
  }
  // Steady clock, so a change of the system time cannot distort the figure.
  auto start = std::chrono::steady_clock::now();
  std::string error;
  if (!v6::gen::Generate({argv[1], argv[2], argv[3]}, error)) {
    std::fprintf(stderr, "content generator: %s\n", error.c_str());
    return 1;
  }
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("content generated in %.0f ms\n", ms);
  return 0;
}

// The floor for the web module's figures: the module's own entry points built
// natively and timed on the same pictures. Prints one line per picture,
// "FRAGMENT MILLISECONDS", the fastest of RUNS calls of bandas_render (other
// work on the machine only ever adds time), so that whatever runs the module
// (node, a browser) sets the same bands through the same link syntax and
// divides by the same work done natively.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "web/module.h"

namespace {

const char* const kPictures[] = {
    "5:808080,5:808080",
    "50:C82850,50:2060A0,50:FFFFFF,50:000000,50:FF0000,50:00FF00,50:0000FF",
    "2:C82850,2:2060A0",
};
constexpr int kWarmUpRuns = 5;

bool SetPicture(const char* fragment) {
  const unsigned length = static_cast<unsigned>(std::strlen(fragment));
  char* const text = bandas_text_buffer(length);
  if (!text) return false;
  std::memcpy(text, fragment, length);
  return bandas_open_link(length) == 0;
}

double FastestRenderMs(int runs) {
  double fastest = -1;
  for (int run = 0; run < kWarmUpRuns + runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (!bandas_render()) return -1;
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (run >= kWarmUpRuns && (fastest < 0 || took.count() < fastest)) fastest = took.count();
  }
  return fastest;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 40;
  if (runs < 1) {
    std::fprintf(stderr, "usage: bandas_render_floor [RUNS]\n");
    return 2;
  }
  for (const char* picture : kPictures) {
    const double ms = SetPicture(picture) ? FastestRenderMs(runs) : -1;
    if (ms < 0) {
      std::fprintf(stderr, "bandas_render_floor: %s could not be drawn\n", picture);
      return 1;
    }
    std::printf("%s %.3f\n", picture, ms);
  }
  return 0;
}

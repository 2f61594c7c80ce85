// How long one press of "Crear" keeps the dialog waiting, against the two
// floors no implementation can beat: copying the pixel bytes once, and
// writing the file's bytes with one plain call.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/bmp_file.h"
#include "core/bmp_writer.h"
#include "core/stripe_renderer.h"

namespace {

// 1200 x 900 pixels at three bytes each. A row is 3600 bytes, already a multiple of four, so no
// row padding is counted.
constexpr std::size_t kPixelBytes = 3'240'000;
constexpr std::size_t kFileBytes = kPixelBytes + kBmpHeadersSize;

// Fills every slot with the same width and a colour of its own: slot 0 gets 0x00102030, slot 2
// gets 3 x 0x00102030 = 0x00306090.
BandTable Table(std::int16_t width) {
  BandTable table;
  for (int k = 0; k < kBandSlots; ++k) table.slot[k] = Band{0x00102030u * (k + 1), width};
  return table;
}

struct Pattern {
  const char* name;
  BandTable table;
  std::int16_t count;
};

// Two grey-free bands of 5 like the defaults, seven bands at the widest width of 50, and two at
// the narrowest width of 2, the case with the most band edges per row.
const Pattern kPatterns[] = {
    {"defaults", Table(5), 2},
    {"7x50", Table(50), 7},
    {"2x2", Table(2), 2},
};

// Each run gets its own path through the process ID, so two runs at once never share a file. The
// file is filled with kFileBytes of 1s first, so every timed write replaces a whole picture that
// already exists. When fopen fails the path is still returned, and the write benchmarks fail
// later.
std::string ScratchFile(const char* name) {
  std::string path = "/tmp/bandas-bench-" + std::to_string(::getpid()) + "-" + name;
  std::vector<char> old(kFileBytes, 1);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(old.data(), 1, old.size(), f);
    std::fclose(f);
  }
  return path;
}

void Memcpy(benchmark::State& state) {
  // The source is filled and the target left zeroed outside the loop, so the loop times only the
  // copy.
  std::vector<std::uint8_t> from(kPixelBytes, 0x5A), to(kPixelBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kPixelBytes);
    // DoNotOptimize and ClobberMemory keep the compiler from dropping a copy whose result is never
    // read.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
}

void Render(benchmark::State& state, const Pattern& pattern) {
  // The canvas is made and cleared once, outside the timing. Each iteration draws over the same
  // pixels again.
  CanvasPtr canvas = CreateCanvas(kPictureWidth, kPictureHeight);
  ClearCanvas(canvas.get());
  for (auto _ : state) {
    RenderStripes(canvas.get(), pattern.table, pattern.count);
    benchmark::DoNotOptimize(canvas->pixels.get());
    benchmark::ClobberMemory();
  }
}

// The canvas already is the pixel array; encoding is the headers alone.
void Encode(benchmark::State& state) {
  CanvasPtr canvas = CreateCanvas(kPictureWidth, kPictureHeight);
  ClearCanvas(canvas.get());
  for (auto _ : state) {
    auto headers = EncodeBmpHeaders(*canvas);
    benchmark::DoNotOptimize(headers);
  }
}

void WriteBmp(benchmark::State& state) {
  const std::string path = ScratchFile("bmp");
  CanvasPtr canvas = CreateCanvas(kPictureWidth, kPictureHeight);
  ClearCanvas(canvas.get());
  // The default pattern is drawn once before the loop, so the loop times only WriteBmpFile, which
  // overwrites the scratch file each time.
  RenderStripes(canvas.get(), kPatterns[0].table, kPatterns[0].count);
  for (auto _ : state) WriteBmpFile(canvas.get(), path.c_str());
  ::unlink(path.c_str());
}

void PlainWrite(benchmark::State& state) {
  const std::string path = ScratchFile("plain");
  std::vector<std::uint8_t> bytes(kFileBytes, 0x5A);
  for (auto _ : state) {
    // Opening without O_TRUNC and then calling ftruncate to the same size matches replacing an
    // existing file of the picture's size. A failed step marks the run as an error, so the
    // reporter drops it and no write ratio is printed.
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(kFileBytes) ||
        ::ftruncate(fd, static_cast<off_t>(kFileBytes)) != 0) {
      state.SkipWithError("plain write failed");
    }
    if (fd >= 0) ::close(fd);
  }
  ::unlink(path.c_str());
}

// Keeps each benchmark's time per iteration, to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps only plain iteration runs that had no error, so aggregates from repetitions are ignored
  // and a later run of the same name overwrites the earlier one. Every benchmark is registered in
  // microseconds, so the ratios do not depend on the unit.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        seconds_[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
  }
  // 0 stands for a benchmark that did not run or failed. main reads 0 as "not measured".
  double Time(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second;
  }
  // The worst of the render patterns, so the printed ratio holds for every pattern. It is 0 when
  // none ran.
  double SlowestRender() const {
    double slowest = 0;
    for (const Pattern& p : kPatterns)
      slowest = std::max(slowest, Time(std::string("render/") + p.name));
    return slowest;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  // Registration comes before Initialize, so --benchmark_filter can choose among these names.
  benchmark::RegisterBenchmark("memcpy", Memcpy)->Unit(benchmark::kMicrosecond);
  for (const Pattern& p : kPatterns) {
    benchmark::RegisterBenchmark((std::string("render/") + p.name).c_str(), Render, p)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("encode", Encode)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("write_bmp_file", WriteBmp)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("plain_write", PlainWrite)->Unit(benchmark::kMicrosecond);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double memcpy = reporter.Time("memcpy");
  const double plain = reporter.Time("plain_write");
  // Ratios are printed only when both floors were measured. The targets are printed, never
  // enforced: the exit code is 0 whatever they show.
  if (memcpy > 0 && plain > 0) {
    std::printf("render+encode / memcpy = %.2f  (slowest pattern; target <= 1.5)\n",
                (reporter.SlowestRender() + reporter.Time("encode")) / memcpy);
    std::printf("write / plain write = %.2f  (target <= 1.3)\n",
                reporter.Time("write_bmp_file") / plain);
  }
  return 0;
}

// How close each program's frame and start-up come to the memory traffic that
// no implementation of them can avoid, both measured in the same run.
//
//   frame          one pass of the frame loop, transform to transfer, averaged
//                  over the 360-frame cycle (time per cycle; per_frame is one frame)
//   frame_floor    the same cycle with nothing worked out: per frame the background
//                  copy and the transfer (64,000 bytes each, memcpy) and, between
//                  them, every span of that frame, recorded from the real frame,
//                  written in place (one memcpy a span, faces in drawing order)
//   startup        the start-up from power-on: the memory requests, the mode
//                  switch and the start-up steps, to the first frame ready
//   startup_floor  what no start-up can skip: the 67,200 steps of the noise
//                  generator (the engine's own step, in registers) and one write
//                  of each block the start-up fills (the cloud image; envface's
//                  texture)
//   step/NAME      one step of the frame loop alone, timed inside the whole
//                  cycle (each timing includes one reading of the clock)
//
// The last six lines are "ratio PROGRAM frame R" and "ratio PROGRAM startup R",
// of CPU times, from the medians when the benchmark is repeated
// (--benchmark_repetitions=5).
#include <benchmark/benchmark.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/spans.h"
#include "depthface/depth_transform.h"
#include "depthface/depthface.h"
#include "engine/clouds.h"
#include "engine/display.h"
#include "engine/faces.h"
#include "engine/normals.h"
#include "engine/scene.h"
#include "engine/shaded_raster.h"
#include "engine/transform.h"
#include "envface/envface.h"
#include "envface/highlight.h"
#include "litface/light.h"
#include "litface/litface.h"
#include "programs/programs.h"

using namespace mask13;

namespace {

// The frame loop's steps by name, for the step benchmarks.
const struct {
  Step step;
  const char* name;
} kStepNames[] = {
    {TransformMesh, "TransformMesh"},
    {depthface::TransformMesh, "TransformMesh"},
    {RotateNormals, "RotateNormals"},
    {envface::ComputeTextureCoords, "ComputeTextureCoords"},
    {litface::ComputeLightIntensity, "ComputeLightIntensity"},
    {SortFaces, "SortFaces"},
    {DrawBackground, "DrawBackground"},
    {WaitRetrace, "WaitRetrace"},
    {DrawFaces, "DrawFaces"},
    {ShowFrame, "ShowFrame"},
    {StepAngles, "StepAngles"},
};

const char* StepName(Step step) {
  for (const auto& named : kStepNames)
    if (named.step == step) return named.name;
  return "unnamed";
}

constexpr int kNoiseSteps = 67200;  // 105 passes of 640 new pixels

void SetPerFrame(benchmark::State& state) {
  state.counters["per_frame"] = benchmark::Counter(
      kCycleFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Frame(benchmark::State& state, const ProgramDesc* desc) {
  bench::Start(*desc);
  for (auto _ : state)
    for (int f = 0; f < kCycleFrames; ++f) RunFrame(*desc);
  SetPerFrame(state);
}

// Step `index` of the frame loop, timed alone while the whole cycle runs,
// kStepCycles times.
constexpr int kStepCycles = 50;
void FrameStep(benchmark::State& state, const ProgramDesc* desc, int index) {
  using Clock = std::chrono::steady_clock;
  bench::Start(*desc);
  for (auto _ : state) {
    Clock::duration spent{};
    for (int f = 0; f < kCycleFrames; ++f)
      for (int i = 0; desc->frame[i]; ++i) {
        if (i != index) {
          desc->frame[i]();
          continue;
        }
        const Clock::time_point start = Clock::now();
        desc->frame[i]();
        spent += Clock::now() - start;
      }
    state.SetIterationTime(std::chrono::duration<double>(spent).count());
  }
  SetPerFrame(state);
}

// Three buffers of a Frame each, standing for the cloud image, the back buffer
// and the screen; each starts on a page, as the PC's blocks do on a host.
struct PageDelete {
  void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(4096)); }
};
using PageBuffer = std::unique_ptr<uint8_t[], PageDelete>;
PageBuffer NewFrameBuffer() { return PageBuffer(new (std::align_val_t(4096)) uint8_t[kFrameBytes]()); }

struct FloorBuffers {
  PageBuffer cloud = NewFrameBuffer();
  PageBuffer back = NewFrameBuffer();
  PageBuffer screen = NewFrameBuffer();
};

void FrameFloor(benchmark::State& state, const ProgramDesc* desc) {
  const bench::FrameSpans record = bench::RecordSpans(*desc);
  FloorBuffers b;
  for (auto _ : state) {
    for (int f = 0; f < kCycleFrames; ++f) {
      memcpy(b.back.get(), b.cloud.get(), kFrameBytes);
      for (const bench::FrameSpans::Span& span : record.spans[f])
        memcpy(b.back.get() + span.offset, record.bytes.data() + span.at, size_t(span.length));
      memcpy(b.screen.get(), b.back.get(), kFrameBytes);
      benchmark::ClobberMemory();
    }
  }
  SetPerFrame(state);
  state.counters["span_bytes"] = double(record.bytes.size()) / kCycleFrames;
  state.counters["spans"] = double(record.totalSpans) / kCycleFrames;
}

void Startup(benchmark::State& state, const ProgramDesc* desc) {
  for (auto _ : state) {
    bench::Start(*desc);
    benchmark::ClobberMemory();
  }
}

void StartupFloor(benchmark::State& state, const ProgramDesc* desc) {
  bool texture = false;
  for (const Step* step = desc->startup; *step; ++step) texture |= *step == envface::BuildHighlightTexture;
  FloorBuffers b;
  for (auto _ : state) {
    uint16_t mixWord = 0, stepWord = 0;
    int32_t sum = 0;
    for (int i = 0; i < kNoiseSteps; ++i) sum += NoiseStep(mixWord, stepWord);
    benchmark::DoNotOptimize(sum);
    memset(b.cloud.get(), uint8_t(sum), kFrameBytes);
    if (texture) memset(b.back.get(), uint8_t(sum), envface::kTextureBytes);
    benchmark::ClobberMemory();
  }
}

// Keeps the CPU time of every run by name (on a busy machine the real time
// also counts the time the benchmark waits for a processor): the median
// aggregate when the runs are repeated, otherwise the mean of the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so a report read by a script holds plain text.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") median_[name] = run.GetAdjustedCPUTime();
      } else {
        sum_[name] += run.GetAdjustedCPUTime();
        ++count_[name];
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of one run in the unit it was reported in, or 0 when it did not run.
  double Time(const std::string& name) const {
    if (auto m = median_.find(name); m != median_.end()) return m->second;
    if (auto s = sum_.find(name); s != sum_.end()) return s->second / count_.at(name);
    return 0;
  }

 private:
  std::map<std::string, double> median_, sum_;
  std::map<std::string, int> count_;
};

}  // namespace

// The shaded programs once more with ShadeFill in place of the wide fill,
// so that the two are measured side by side in one run.
#if defined(__SSE2__)
void ByteFillFace(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  ShadedRaster& r = shadedRaster;
  r.x0 = uint16_t(a.sx); r.y0 = uint16_t(a.sy); r.shade0 = a.attr1;
  r.x1 = uint16_t(b.sx); r.y1 = uint16_t(b.sy); r.shade1 = b.attr1;
  r.x2 = uint16_t(c.sx); r.y2 = uint16_t(c.sy); r.shade2 = c.attr1;
  DrawShadedTriangleWith(ShadeFill{});
}
ProgramDesc byteFill[kProgramCount];
#endif

int main(int argc, char** argv) {
  using Body = void (*)(benchmark::State&, const ProgramDesc*);
  const struct {
    const char* what;
    Body body;
  } kKinds[] = {{"frame", Frame}, {"frame_floor", FrameFloor}, {"startup", Startup},
                {"startup_floor", StartupFloor}};
  for (const ProgramDesc* p : kPrograms)
    for (const auto& kind : kKinds)
      benchmark::RegisterBenchmark((std::string(p->name) + "/" + kind.what).c_str(), kind.body, p)
          ->Unit(benchmark::kMicrosecond);
  for (const ProgramDesc* p : kPrograms)
    for (int i = 0; p->frame[i]; ++i)
      benchmark::RegisterBenchmark((std::string(p->name) + "/step/" + StepName(p->frame[i])).c_str(),
                                   FrameStep, p, i)
          ->UseManualTime()
          ->Iterations(kStepCycles)  // a minimum time would count only the step's own time
          ->Unit(benchmark::kMicrosecond);
#if defined(__SSE2__)
  for (int n = 0; n < kProgramCount; ++n) {
    if (kPrograms[n]->drawTriangle != DrawShadedFace) continue;
    byteFill[n] = *kPrograms[n];
    byteFill[n].drawTriangle = ByteFillFace;
    for (int i = 0; byteFill[n].frame[i]; ++i)
      if (byteFill[n].frame[i] == DrawFaces)
        benchmark::RegisterBenchmark((std::string(kPrograms[n]->name) + "/step/DrawFaces_byte_fill").c_str(),
                                     FrameStep, &byteFill[n], i)
            ->UseManualTime()
            ->Iterations(kStepCycles)
            ->Unit(benchmark::kMicrosecond);
  }
#endif

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::cout.flush();
  for (const ProgramDesc* p : kPrograms)
    for (const char* measure : {"frame", "startup"}) {
      const std::string base = std::string(p->name) + "/" + measure;
      const double time = reporter.Time(base), floor = reporter.Time(base + "_floor");
      char line[96];
      if (time > 0 && floor > 0)
        snprintf(line, sizeof line, "ratio %s %s %.2f", p->name, measure, time / floor);
      else
        snprintf(line, sizeof line, "ratio %s %s n/a", p->name, measure);
      std::cout << line << "\n";
    }
  benchmark::Shutdown();
  return 0;
}

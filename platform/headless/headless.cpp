#include "headless/headless.h"

#include "engine/platform.h"

namespace mask13::headless {
namespace {

struct NullBackend final : host::Backend {
  int wanted = 1;
  int shown = 0;
  const FrameSink* sink = nullptr;
  bool retrace = false;

  void SetVideoMode(uint8_t) override {}
  // Alternates, so a wait for the end of a retrace takes one read of each state.
  uint8_t ReadInputStatus() override {
    retrace = !retrace;
    return retrace ? kRetraceBit : 0;
  }
  bool KeyWaiting() override {
    if (*sink) (*sink)(shown, host::Screen(), host::Dac());
    return ++shown >= wanted;
  }
  void FlushKeyboard() override {}
};

struct StringConsole final : host::Console {
  std::string out, err;
  void Out(const std::string& s) override { out += s; }
  void Err(const std::string& s) override { err += s; }
};

}  // namespace

RunResult Run(const ProgramDesc& program, int frames, const FrameSink& sink, host::Faults faults) {
  NullBackend backend;
  backend.wanted = frames < 1 ? 1 : frames;
  backend.sink = &sink;
  StringConsole console;
  host::Reset(&backend, &console, faults);
  RunProgram(program);
  RunResult result;
  result.frames = backend.shown;
  result.status = host::ExitStatus();
  result.out = console.out;
  result.err = console.err;
  result.finalMode = host::VideoMode();
  return result;
}

}  // namespace mask13::headless

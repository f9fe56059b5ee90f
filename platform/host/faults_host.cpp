// Faults placed for sweeps: every call of the seam that can fail on
// Windows is counted, and one of them, or every one from a number on, fails
// as Windows fails it; or the power goes at one of them.  See host.h.
#include <stdexcept>
#include <string>
#include <vector>

#include "host.h"
#include "host_internal.h"

namespace {

// A process that makes more calls than this between two placements runs
// in an endless loop.
constexpr std::uint64_t MostCallsOfARun = 1000000;

struct Faults {
  host::Fault fault = host::Fault::None;
  std::uint64_t call = 0;      // the call numbered so that fails or cuts
  bool placed = false;         // a sweep counts the calls
  bool happened = false;
  std::vector<const char*> names;  // of the counted calls, the first at 0
  std::uint64_t allCalls = 0;  // every call of the seam, those that cannot fail too
  std::uint32_t lastError = 0;
};

Faults& State() {
  static Faults faults;
  return faults;
}

}  // namespace

namespace host {

void PlaceFault(Fault fault, std::uint64_t call) {
  Faults& state = State();
  state = Faults();
  state.fault = fault;
  state.call = call;
  state.placed = true;
}

void ForgetFaults() { State() = Faults(); }

std::uint64_t FallibleCallCount() { return State().names.size(); }

const char* FallibleCallName(std::uint64_t call) {
  const Faults& state = State();
  return call >= 1 && call <= state.names.size() ? state.names[call - 1] : "no such call";
}

bool FaultHappened() { return State().happened; }

void SetLastError(std::uint32_t error) { State().lastError = error; }

void CountCall() {
  Faults& state = State();
  if (state.placed && ++state.allCalls > MostCallsOfARun)
    throw std::runtime_error("more than a million calls of the system since the fault was "
                             "placed: the program runs in an endless loop");
}

bool FailsNow(const char* call, std::uint32_t lastError) {
  CountCall();
  Faults& state = State();
  state.names.push_back(call);
  const std::uint64_t number = state.names.size();
  const bool now = (state.fault == Fault::Once && number == state.call) ||
                   ((state.fault == Fault::FromOn || state.fault == Fault::PowerCut) &&
                    number >= state.call);
  if (!now) return false;
  state.happened = true;
  if (state.fault == Fault::PowerCut) {
    state.fault = Fault::None;  // the machine is off: nothing more fails
    throw PowerCut();
  }
  state.lastError = lastError;
  return true;
}

}  // namespace host

namespace os {

std::uint32_t GetLastError() {
  host::CountCall();  // it cannot fail
  return State().lastError;
}

}  // namespace os

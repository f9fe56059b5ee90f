/*
 * Runs sweeps of placed faults under googletest. Sweep first makes one attempt without a fault to
 * count the fallible calls, then, for each fault kind, places it at call 1, 2, … until the runs no
 * longer reach that call or three attempts have added test failures. RunProcess runs a main
 * procedure, treats a thrown host::PowerCut as an incomplete run, and ends the host process on
 * either path.
 */
#include "fault_sweep.h"

#include <chrono>
#include <cstdio>

namespace sweep {

namespace {

// After this many attempts that broke a promise, a sweep goes on with its
// next fault: the first ones tell what is wrong.
constexpr int FailedAttemptsShown = 3;

const char* Describe(host::Fault fault) {
  switch (fault) {
    case host::Fault::None:
      return "without a fault";
    case host::Fault::Once:
      return "failing once";
    case host::Fault::FromOn:
      return "failing from";
    case host::Fault::PowerCut:
      return "power cut";
  }
  return "?";
}

// The failures the running test has recorded so far.
int FailureCount() {
  // Counts the result parts the running test has recorded; a rise across one attempt is taken as
  // that attempt breaking a promise.
  return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

}  // namespace

Ended RunProcess(void (*programMain)()) {
  Ended ended{true, 0};
  try {
    programMain();
    // Read only when main returns; after a power cut leftOpen stays 0.
    ended.leftOpen = host::OpenHandleCount();
  } catch (const host::PowerCut&) {
    ended.completed = false;
  }
  host::EndProcess();
  return ended;
}

std::string Where(host::Fault fault, std::uint64_t call) {
  if (fault == host::Fault::None) return Describe(fault);
  return std::string(Describe(fault)) + " at call " + std::to_string(call) + " (" +
         host::FallibleCallName(call) + ")";
}

std::uint64_t Sweep(const std::string& name, const std::vector<host::Fault>& faults,
                    const Attempt& attempt) {
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t calls;
  {
    SCOPED_TRACE(name + ", without a fault");
    // Only this fault-free count is returned and printed; it does not bound the loop below.
    calls = attempt(host::Fault::None, 0).calls;
  }
  std::string tried;
  std::uint64_t total = 0;
  for (const host::Fault fault : faults) {
    int failed = 0;
    std::uint64_t count = 0;
    // Each pass counts its last attempt too: with 40 fallible calls, the fault at call 41 does not
    // happen and count ends at 41.
    for (std::uint64_t call = 1;; ++call) {
      const int before = FailureCount();
      bool happened;
      {
        SCOPED_TRACE(name + ", " + Describe(fault) + " at call " + std::to_string(call));
        happened = attempt(fault, call).happened;
      }
      ++count;
      // The short-circuit increments failed only on attempts that added failures.
      if (FailureCount() > before && ++failed == FailedAttemptsShown) {
        std::printf("[sweep] %s, %s: stopped after %d attempts that broke a promise\n",
                    name.c_str(), Describe(fault), failed);
        break;
      }
      if (!happened) break;  // the run no longer reaches that call
    }
    total += count;
    tried += (tried.empty() ? "" : ", ") + std::to_string(count) + " " + Describe(fault) +
             (fault == host::Fault::FromOn ? " call k on" : "");
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("[sweep] %s: %llu calls that can fail in a run without faults; %llu faults tried "
              "(%s); %.2f s\n",
              name.c_str(), static_cast<unsigned long long>(calls),
              static_cast<unsigned long long>(total), tried.c_str(), seconds);
  // Flushed so the figures appear in order with googletest's own output.
  std::fflush(stdout);
  return calls;
}

}  // namespace sweep

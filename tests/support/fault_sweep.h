// Sweeps of faults: a run of a program is made once as it is, counting the
// calls of the seam that can fail, then again with the first of them
// failing, then the second, and so on until a run no longer reaches the
// call; the same with every call from the k-th on failing, and with the
// power cut at the k-th call.  Each test checks its promises after every
// run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host.h"

namespace sweep {

// What one process left behind: whether it ran to its end (the power was
// not cut in it), and how many handles it left open then.
struct Ended {
  bool completed;
  std::size_t leftOpen;
};

// Runs a program's main procedure as a process of its own.  A power cut
// stops it where it stands; whatever it left open the system then closes,
// as at the end of any process.
Ended RunProcess(void (*programMain)());

// "failing once at call 37 (DeleteFileA)": where the placed fault was, for
// the messages of the checks.  Asked right after the run, before the next
// placement counts anew.
std::string Where(host::Fault fault, std::uint64_t call);

// What an attempt tells: whether the placed fault happened, that is
// whether the runs reached that call, and how many calls they made.
struct Outcome {
  bool happened;
  std::uint64_t calls;
};

// One attempt: restores the machine, places the fault (host::PlaceFault)
// just before the runs it sweeps, runs them and checks its promises.  A run
// without a fault only counts the calls.
using Attempt = std::function<Outcome(host::Fault fault, std::uint64_t call)>;

// Sweeps every call with each of the faults, prints the figures and
// returns the number of calls of the run without faults.
std::uint64_t Sweep(const std::string& name, const std::vector<host::Fault>& faults,
                    const Attempt& attempt);

}  // namespace sweep

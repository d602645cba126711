#pragma once

#include <functional>
#include <map>
#include <string>

// The median real time of each benchmark of the run, in seconds, by the
// benchmark's name ("BM_LinkIdExchange").
using BenchMedians = std::map<std::string, double>;

// Prints "<what> in <median> ms: under <bound> s" (or "NOT under") for the
// named benchmark, when it ran.
void printAgainstBound(const BenchMedians& medians, const std::string& name, const std::string& what,
                       double boundSeconds);

// Registers a summary printed once every benchmark has run, for comparing
// benchmarks of one program measured in the same run. Returns true, so that
// it can initialise a namespace-scope constant.
bool addBenchSummary(std::function<void(const BenchMedians&)> summary);

#pragma once
// Sides of a comparison timed each alone in a process of its own. A first run is timed as a
// user meets it: in a process that has done nothing else yet, its heap and pages fresh, with no
// other work beside it. The benchmark program starts itself again for each side, running only
// the benchmark that asked, with the side named in its environment; that benchmark sees the
// side (FreshProcessSide), does the side's work once and puts its figures in its counters, which
// the asking benchmark reads back.
#include <benchmark/benchmark.h>

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <chrono>
#include <optional>

namespace qel::bench {

// The side this process was started for; empty in the program as the user started it.
QString FreshProcessSide();

// The counters of the benchmark Name (as registered, without its "BM_" or arguments) run alone
// for Side in a fresh process of this program, with Extra added to its environment. A side that
// fails skips State with its error output and answers nothing.
std::optional<QMap<QString, double>> RunSide(benchmark::State& State, const char* Name, const QString& Side,
                                            const QProcessEnvironment& Extra = {});

// Seconds on the clock that Work takes.
template <typename Work>
double WallSeconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace qel::bench

// --glob's matcher on the patterns and names that make a backtracking
// matcher run for minutes, at growing name lengths: the time grows with the
// name's length times the pattern's.
#include <benchmark/benchmark.h>

#include <string>

#include "../tools/readquib/Glob.h"

namespace {

void StarsOverOneLetter(benchmark::State& state)
{
    const std::string name(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(readquib_tool::GlobMatches("*a*a*a*a*a*b", name, false));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(StarsOverOneLetter)->RangeMultiplier(4)->Range(61, 3904)->Complexity();

void StarsBetweenUnderscores(benchmark::State& state)
{
    std::string name;
    while (name.size() < static_cast<std::size_t>(state.range(0))) {
        name += "_x";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(readquib_tool::GlobMatches("*_*_*_*_*_*.out", name, false));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(StarsBetweenUnderscores)->RangeMultiplier(4)->Range(44, 2816)->Complexity();

void FoldersAcrossADeepTree(benchmark::State& state)
{
    std::string path;
    for (int i = 0; i < state.range(0); ++i) {
        path += "a/";
    }
    path += "c";
    for (auto _ : state) {
        benchmark::DoNotOptimize(readquib_tool::GlobMatches("**/**/**/**/**/**/**/**/b", path, false));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(FoldersAcrossADeepTree)->RangeMultiplier(4)->Range(10, 640)->Complexity();

// An ordinary pattern on an ordinary name: the everyday cost.
void Ordinary(benchmark::State& state)
{
    const std::string path = "study/run-0042/case_17/shell-and-tube.intout";
    for (auto _ : state) {
        benchmark::DoNotOptimize(readquib_tool::GlobMatches("**/case_*/*.intout", path, false));
    }
}
BENCHMARK(Ordinary);

}  // namespace

BENCHMARK_MAIN();

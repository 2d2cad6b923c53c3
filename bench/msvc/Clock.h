// Elapsed time inside a program built in MSVC mode, from the performance
// counter, so that Wine's start of the process is not part of what is timed.
#ifndef READQUIB_BENCH_MSVC_CLOCK_H
#define READQUIB_BENCH_MSVC_CLOCK_H

extern "C" {
__declspec(dllimport) int __stdcall QueryPerformanceCounter(long long* count);
__declspec(dllimport) int __stdcall QueryPerformanceFrequency(long long* frequency);
}

inline double Milliseconds()
{
    long long count = 0;
    long long frequency = 1;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count) * 1000.0 / static_cast<double>(frequency);
}

#endif

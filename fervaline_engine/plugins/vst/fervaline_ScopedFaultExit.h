#pragma once

#include <csignal>
#include <cstdlib>
#include <iterator>

namespace fervaline_engine
{

//==============================================================================
/**
    While it exists, a fault (segmentation, bus, illegal instruction, arithmetic, abort) ends the
    process at once with exit code 1; the previous handlers come back after. The scanning
    children hold one while foreign plug-in code runs: the main process only needs to see the
    pipe close.

    On the stack of the thread that runs the plug-in code.
*/
struct ScopedFaultExit
{
    ScopedFaultExit()
    {
        for (size_t i = 0; i < std::size (signals); ++i)
            previous[i] = std::signal (signals[i], exitAfterFault);
    }

    ~ScopedFaultExit()
    {
        for (size_t i = 0; i < std::size (signals); ++i)
            std::signal (signals[i], previous[i]);
    }

    static constexpr int signals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
    void (*previous[std::size (signals)]) (int) {};

private:
    static void exitAfterFault (int)     { std::_Exit (1); }
};

} // namespace fervaline_engine

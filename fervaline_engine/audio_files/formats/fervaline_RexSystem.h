#pragma once

#include "fervaline_RexLibrary.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The process's one connection to the REX library: loads it on first use from the path in the
    engine setting "rexLibrary" (logging the result once), and holds the lock under which one file
    at a time is decoded.

    Made on first use under a lock, destroyed at exit (which closes and unloads the library).
    Any thread; library calls only while holding getLock().
*/
class RexSystem
{
public:
    /** The process's instance, made (and the library loaded) on the first call. */
    static RexSystem& getInstance();

    /** Drops the instance, so that the next call loads the library again. Tests only. */
    static void resetForTests();

    ~RexSystem();

    //==============================================================================
    juce::CriticalSection& getLock() noexcept      { return lock; }
    bool isLoaded() const noexcept                  { return library != nullptr; }

    /** The loaded library, or null. Call only while holding getLock(). */
    RexLibrary* getLibrary() const noexcept         { return library.get(); }

    //==============================================================================
    /** True for code 1; otherwise logs "*** ERROR: REX (Code <n>): <name>" and answers false. */
    static bool checkError (int resultCode);

    /** The name of a result code ("Undefined" for codes the library does not define). */
    static juce::String getResultName (int resultCode);

private:
    RexSystem();

    juce::CriticalSection lock;
    std::unique_ptr<RexLibrary> library;

    // No leak detector: the instance lives until static destruction, after the detectors report.
    JUCE_DECLARE_NON_COPYABLE (RexSystem)
};

} // namespace fervaline_engine

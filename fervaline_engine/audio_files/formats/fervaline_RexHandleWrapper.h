#pragma once

#include "fervaline_RexLibrary.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The library's handle of one REX file loaded from memory, released ("REXDelete") with the
    wrapper. Lives on the stack of one decoding, under the RexSystem's lock.
*/
class RexHandleWrapper
{
public:
    /** A null library counts as not loaded (code 200). */
    RexHandleWrapper (RexLibrary*, const juce::MemoryBlock& fileData);
    ~RexHandleWrapper();

    /** True when the library made the handle (a failure is logged). */
    bool isOk() const noexcept                      { return ok; }
    RexLibrary::Handle getHandle() const noexcept   { return handle; }

private:
    RexLibrary* library;
    RexLibrary::Handle handle = nullptr;
    bool ok = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RexHandleWrapper)
};

} // namespace fervaline_engine

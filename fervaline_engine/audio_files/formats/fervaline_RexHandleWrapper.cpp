/*
 * Pairs the library's create and destroy, so that a handle is released on every way out of
 * decoding.
 */
#include "fervaline_RexHandleWrapper.h"
#include "fervaline_RexSystem.h"

namespace fervaline_engine
{

RexHandleWrapper::RexHandleWrapper (RexLibrary* l, const juce::MemoryBlock& data)
    : library (l)
{
    auto code = library != nullptr ? library->create (handle, data.getData(), (int) data.getSize())
                                   : (int) RexLibrary::notLoaded;
    ok = RexSystem::checkError (code);
}

RexHandleWrapper::~RexHandleWrapper()
{
    // Decided by the handle rather than by ok, so a handle set by a failing create is released
    // too.
    if (library != nullptr && handle != nullptr)
        library->destroy (handle);
}

} // namespace fervaline_engine

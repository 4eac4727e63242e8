#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    Switches every track's solo and solo-isolate off for its lifetime and back on afterwards,
    so that a render of one track is not silenced by solos elsewhere. Bits are the tracks'
    positions in the Edit's visit order.

    Message thread.
*/
class SoloSnapshot
{
public:
    explicit SoloSnapshot (Edit&);
    ~SoloSnapshot();

private:
    Edit& edit;
    juce::BigInteger soloed, isolated;

    JUCE_DECLARE_NON_COPYABLE (SoloSnapshot)
};

} // namespace fervaline_engine

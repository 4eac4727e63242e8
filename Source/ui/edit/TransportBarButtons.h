#pragma once

#include "TransportButtons.h"

//==============================================================================
/** The transport bar's form of the transport buttons: two rows, read, write, play and record
    above, panic, rewind, back and forward below, where abort and abort-and-restart stand in
    while recording. Message thread only. */
class TransportBarButtons  : public TransportButtons
{
public:
    using TransportButtons::TransportButtons;

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportBarButtons)
};

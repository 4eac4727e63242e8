#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class TransportControl; }

//==============================================================================
/**
    The overlay the edit window lays over its clip lanes while MIDI learn is on.

    The least the edit window needs: made for the transport, shown and placed. Its learnable
    transport controls are the look-and-feel's widgets' own work. Message thread only.
*/
class MidiLearnTransport  : public juce::Component
{
public:
    explicit MidiLearnTransport (fervaline_engine::TransportControl&);
    ~MidiLearnTransport() override;

private:
    fervaline_engine::TransportControl& transport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnTransport)
};

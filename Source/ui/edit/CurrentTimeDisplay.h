#pragma once

#include "TimeCodeComponent.h"
#include "ui/MidiLearnOverlay.h"

namespace fervaline_engine
{
    class EditViewState;
    class TransportControl;
}

//==============================================================================
/**
    The transport's time display: the view's cursor position ("cursorpos") in the Edit's time
    format. A user's drag or typing moves the transport, which is told that the user is dragging
    while the gesture lasts. MIDI-learnable (it switches beats and seconds).

    Message thread only.
*/
class CurrentTimeDisplay  : public TimeCodeComponent,
                            public MidiLearnOverlay,
                            private juce::Value::Listener
{
public:
    CurrentTimeDisplay (fervaline_engine::EditViewState&, fervaline_engine::TransportControl&);
    ~CurrentTimeDisplay() override;

    void paintOverChildren (juce::Graphics&) override;

protected:
    void beginChange() override;
    void timeChanged() override;
    void endChange() override;

private:
    fervaline_engine::TransportControl& transport;
    juce::Value cursorPosition;

    void valueChanged (juce::Value&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurrentTimeDisplay)
};

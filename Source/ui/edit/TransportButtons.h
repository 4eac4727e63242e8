#pragma once

#include "ui/MidiLearnButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class Edit;
    class TransportControl;
}

//==============================================================================
/**
    The transport's buttons: automation read and write, play, record, panic, rewind, back,
    forward, and, while recording, abort and abort-and-restart. Play, record and the others run
    the application's commands by ID, as their keys do; back and forward drive the transport's
    repeaters while they are held. The buttons follow the transport by polling it four times a
    second, and catch up at once when it broadcasts a start or stop.

    Laid out on the transport panel's grid; TransportBarButtons lays them out in the bar.
    Message thread only.
*/
class TransportButtons  : public juce::Component,
                          private juce::ChangeListener,
                          private juce::Timer,
                          private juce::Button::Listener
{
public:
    TransportButtons (fervaline_engine::Edit&, fervaline_engine::TransportControl&);
    ~TransportButtons() override;

    enum class Id { read, write, play, record, abort, abortAndRestart, rewind, back, forward, panic };

    StandardButton& getButton (Id) const noexcept;

    /** The poll: brings icons, colours, visibility and flashing in line with the transport. */
    void updateButtons();

    void resized() override;

    //==============================================================================
    /** Back or forward: held, it keeps the transport's rewind or fast-forward repeater going. */
    class TransportButton  : public MidiLearnButton
    {
    public:
        TransportButton (fervaline_engine::TransportControl&, bool isBackButton, const juce::String& name,
                         juce::Path* icon, const juce::String& tooltip);

    private:
        fervaline_engine::TransportControl& transport;
        const bool isBackButton;

        void buttonStateChanged() override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportButton)
    };

protected:
    fervaline_engine::Edit& edit;
    fervaline_engine::TransportControl& transport;

    std::unique_ptr<MidiLearnButton> read, write, play, record, abort, abortAndRestart, rewind;
    std::unique_ptr<TransportButton> back, forward;
    std::unique_ptr<StandardButton> panic;

private:
    bool shownPlaying = false, shownRecording = false;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportButtons)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrackComponent;

//==============================================================================
/**
    The narrow keyboard that pops out left of an audio track's lane while the mouse is over its
    MIDI clips, drawn over the note range of the row's note view.

    The least the track rows need: made for a row, placed by it, pinned or not, told when the
    mouse enters a strip. Its keys and drawing are the MIDI strips' own work. Message thread.
*/
class MidiPopoutKeyboard  : public juce::Component
{
public:
    explicit MidiPopoutKeyboard (TrackComponent&);
    ~MidiPopoutKeyboard() override;

    static constexpr int width = 42;

    bool isPinned() const noexcept                  { return pinned; }
    void setPinned (bool shouldBePinned)            { pinned = shouldBePinned; }

    void mouseEnteredStrip()                        { repaint(); }

    void paint (juce::Graphics&) override;

private:
    TrackComponent& row;
    bool pinned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPopoutKeyboard)
};

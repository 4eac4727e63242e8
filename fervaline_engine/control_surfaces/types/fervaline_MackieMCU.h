#pragma once

#include "../fervaline_QuietControlSurface.h"
#include "../fervaline_ExternalControllerManager.h"

namespace fervaline_engine
{

class MackieXT;

//==============================================================================
/**
    The Mackie Control Universal: the first unit of a row of up to four (itself and three
    extenders), each with 8 channel strips. Its controller drives the channels of the whole row,
    so its fader, parameter and marker banks are 8 x the number of units wide; an incoming
    message of an extender comes here with the extender's unit index.

    For now it keeps the row (its extenders and each unit's place on the desk); the hardware
    protocol (lights, faders, V-Pots, displays) is not spoken yet, so messages are dropped and
    nothing is sent.

    Owned by its ExternalController; message thread.
*/
class MackieMCU  : public QuietControlSurface
{
public:
    explicit MackieMCU (ExternalControllerManager&);
    ~MackieMCU() override;

    /** What the controller manager needs to make the MCU and its extenders and to tell each
        unit its place; the application installs it at start-up. */
    static ExternalControllerManager::MackieTypes createTypes (ExternalControllerManager&);

    //==============================================================================
    /** Called by each extender as it is made and goes: the banks follow the number of units. */
    void addExtender (MackieXT*);
    void removeExtender (MackieXT*);
    const juce::Array<MackieXT*>& getExtenders() const noexcept    { return extenders; }

    /** The unit's position in the row, 0 = leftmost; -1 when the unit order leaves it out. */
    int getUnitIndex() const noexcept                   { return unitIndex; }
    void setUnitIndex (int i) noexcept                  { unitIndex = i; }

    /** A message from the unit with that index (the MCU's own or an extender's). */
    void handleMessageFromUnit (int unit, const juce::MidiMessage&);

    //==============================================================================
    void acceptMidiMessage (const juce::MidiMessage& m) override   { handleMessageFromUnit (unitIndex, m); }

    bool showingPluginParams() override                 { return mode == 1; }
    bool showingMarkers() override                      { return mode == 3; }
    bool showingTracks() override                       { return true; }

private:
    //==============================================================================
    juce::Array<MackieXT*> extenders;
    int unitIndex = 0;
    int mode = 0;   // assignment: 0 pan, 1 plug-in parameters, 2 aux sends, 3 markers

    void updateBankSizes();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MackieMCU)
};

} // namespace fervaline_engine

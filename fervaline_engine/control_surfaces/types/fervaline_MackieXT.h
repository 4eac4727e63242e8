#pragma once

#include "../fervaline_QuietControlSurface.h"

#include <vector>

namespace fervaline_engine
{

class MackieMCU;

//==============================================================================
/**
    An extender unit of the Mackie Control Universal: 8 more channel strips on a MIDI port pair
    of their own. The MCU drives the strips (its controller has the channels of the whole row),
    so the extender's own controller has none: it greets and takes leave of its unit and hands
    each incoming message to the MCU with its unit index.

    Registers with its MCU when made and leaves it when deleted; the MCU tells it when it goes
    first. Owned by its ExternalController; message thread.
*/
class MackieXT  : public QuietControlSurface
{
public:
    /** index counts the extenders from 0; the description shows it from 1. */
    MackieXT (ExternalControllerManager&, MackieMCU*, int index);
    ~MackieXT() override;

    static juce::String getDescriptionFor (int index)  { return "Mackie Control Universal XT #" + juce::String (index + 1); }

    /** The unit's position in the row (1 until the unit order is applied); -1 when the order
        leaves it out. */
    int getUnitIndex() const noexcept                   { return unitIndex; }
    void setUnitIndex (int i) noexcept                  { unitIndex = i; }

    MackieMCU* getMCU() const noexcept                  { return mcu; }

    /** The MCU is going before its extender. */
    void mcuDeleted() noexcept                          { mcu = nullptr; }

    //==============================================================================
    /** Clears the unit's lights, names it on its display and switches its meters on. */
    void initialiseDevice (bool isOnline) override;

    /** Tells the unit that the host goes offline. */
    void shutDownDevice() override;

    void acceptMidiMessage (const juce::MidiMessage&) override;


private:
    //==============================================================================
    MackieMCU* mcu;
    int unitIndex = 1;

    /** Through the extender's own controller. */
    void send (const std::vector<juce::uint8>&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MackieXT)
};

} // namespace fervaline_engine

#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A destination of a track's signal: a wave output (a channel pair of the open audio device)
    or a MIDI output port. Tracks name the device they feed by its name; the device work adds
    the channels, the port and the rendering.

    Owned by the device manager; message thread.
*/
class OutputDevice
{
public:
    OutputDevice (const juce::String& name);
    virtual ~OutputDevice();

    const juce::String& getName() const noexcept    { return name; }

    /** The user's alias when it is not empty, else the name. */
    juce::String getAlias() const;
    void setAlias (const juce::String&);

    bool isEnabled() const noexcept                 { return enabled; }
    void setEnabled (bool b) noexcept               { enabled = b; }

    virtual bool isMidi() const = 0;

    /** A text that stays the same for the device while its name does: the decimal text of a
        hash of the name joined with the kind of device. */
    virtual juce::String getDeviceID() const = 0;

private:
    const juce::String name;
    juce::String alias;
    bool enabled = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OutputDevice)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputDevice)
};

} // namespace fervaline_engine

#pragma once

#include "../../selection/fervaline_Selectable.h"
#include "../../utilities/fervaline_SettingKeys.h"

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A destination of a track's signal: a wave output (a channel pair of the open audio device)
    or a MIDI output port. It carries the user's alias of the device; tracks name the device
    they feed by its name.

    The alias is stored under typeName + "out_" + name + "_alias" with the untranslated type
    name, so that aliases survive a change of the user-interface language.

    Owned by the device manager; message thread.
*/
class OutputDevice  : public Selectable
{
public:
    /** The type name is the untranslated kind ("Wave Audio Output", "MIDI Output"). */
    OutputDevice (const juce::String& typeName, const juce::String& name);
    ~OutputDevice() override;

    /** name + " (" + the translated type name + ")". */
    juce::String getDescription() override;

    virtual juce::String getName() const    { return name; }

    /** The untranslated type name. */
    const juce::String& getTypeName() const noexcept    { return typeName; }

    /** The user's alias when it is not blank, else the name. */
    juce::String getAlias() const;

    /** Keeps the first 20 characters (the setting keeps the whole text); the name itself or an
        empty text clears the alias. */
    void setAlias (const juce::String&);

    EngineSetting getAliasPropertyName() const;

    bool isEnabled() const noexcept                 { return enabled; }
    virtual void setEnabled (bool) = 0;

    virtual bool isMidi() const                     { return false; }

    /** Opens what the device needs to play; an error text, empty on success. */
    virtual juce::String openDevice() = 0;
    virtual void closeDevice() = 0;

    /** The lower-case hex text of the 32-bit hash of the name joined with the kind of device
        ("MIDI", or the audio device type a wave output was made for); freeze files use it. */
    virtual juce::String getDeviceID() const = 0;

    /** The id's text for a name and a kind. */
    static juce::String makeDeviceID (const juce::String& name, const juce::String& kind);

protected:
    bool enabled = false;

private:
    const juce::String typeName, name;
    juce::String alias;
    const juce::String defaultAlias;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OutputDevice)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputDevice)
};

} // namespace fervaline_engine

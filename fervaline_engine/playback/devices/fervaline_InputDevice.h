#pragma once

#include "../../selection/fervaline_Selectable.h"
#include "../fervaline_LevelMeasurer.h"
#include "../../utilities/fervaline_SettingKeys.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace fervaline_engine
{

class EditPlaybackContext;
class InputDeviceInstance;

//==============================================================================
/**
    A source a track can record from: a physical wave or MIDI input, a virtual MIDI input, or
    one of the two inputs every audio track offers so that other tracks can record what it
    plays. Input slots of audio tracks hold these; the slot's stored text is the device's name
    (or, for a track's own device, its id).

    Owned by the device manager (physical and virtual inputs) or by the audio track that offers
    it. Message thread. Selectable, so that the device settings show it and hear of changes.
*/
class InputDevice  : public Selectable
{
public:
    /** The kinds getDeviceType answers. */
    enum DeviceType
    {
        waveDevice          = 0,
        trackWaveDevice     = 1,
        physicalMidiDevice  = 2,
        virtualMidiDevice   = 3,
        trackMidiDevice     = 4
    };

    /** The type name is the untranslated text ("Wave Audio Input", ...): the alias setting's key
        is built from it, so a change of language keeps the user's aliases. A physical device
        reads its alias from that setting. */
    InputDevice (const juce::String& deviceID, const juce::String& name, DeviceType,
                 const juce::String& untranslatedTypeName);
    virtual ~InputDevice();

    const juce::String& getDeviceID() const noexcept    { return deviceID; }
    const juce::String& getName() const noexcept        { return name; }
    DeviceType getDeviceType() const noexcept           { return type; }

    /** The translated type name. */
    juce::String getTypeName() const;

    /** The untranslated one, for setting keys. */
    const juce::String& getUntranslatedTypeName() const noexcept   { return typeName; }

    /** The untranslated type name of each kind but the track wave input, whose creator names it. */
    static const char* getStandardTypeName (DeviceType);

    /** Name + " (" + type name + ")". */
    virtual juce::String getDescription() const;
    juce::String getDescription() override      { return std::as_const (*this).getDescription(); }

    virtual bool isMidi() const = 0;

    /** True for the two kinds that each audio track owns. */
    bool isTrackDevice() const noexcept     { return isTrackDeviceType (type); }
    static bool isTrackDeviceType (DeviceType t) noexcept  { return t == trackWaveDevice || t == trackMidiDevice; }

    //==============================================================================
    /** Cut to 20 characters and trimmed; cleared when that is the default short name. Writes no
        setting. */
    void setAlias (const juce::String&);

    /** The alias when it is not blank, else the default short name. */
    juce::String getAlias() const;

    /** Type name + "in_" + name + "_alias". */
    EngineSetting getAliasPropertyName() const;

    /** A short name for the device lists: the name, or for a long name of a physical device a
        head of it cut at a word, keeping a bracketed tail; when another device of the same kind
        already shows that text, the first 40 characters of the name. devicesOfSameKind are the
        manager's wave or MIDI inputs (this one may be among them). */
    void updateDefaultShortName (const juce::Array<InputDevice*>& devicesOfSameKind);

    const juce::String& getDefaultShortName() const noexcept  { return defaultShortName; }

    //==============================================================================
    bool isEnabled() const noexcept         { return enabled.load (std::memory_order_relaxed); }
    virtual void setEnabled (bool);

    /** True while the input is played live through its target track. */
    bool isEndToEndEnabled() const noexcept { return endToEnd; }

    /** The device's instance for one playback context. The base makes one that never records. */
    virtual std::unique_ptr<InputDeviceInstance> createInstance (EditPlaybackContext&);

    /** The length of the input's retrospective buffer, where it keeps one. */
    virtual void updateRetrospectiveBufferLength (double /*seconds*/)  {}

    /** The input's meter: a wave input's peaks after its gain, a MIDI input's note-on
        velocities. Fed on the audio or MIDI thread, read by the meters' clients. */
    LevelMeasurer& getLevelMeasurer() noexcept              { return levelMeasurer; }

    //==============================================================================
    /** While set, the device hands no block to its retrospective buffer, so that the message
        thread can drain it. */
    bool isRetrospectivePaused() const noexcept { return retrospectivePaused.load(); }

    /** Sets or clears the flag of every instance's device, under the sound card's callback
        lock so that no block is being handed out meanwhile. Message thread. */
    static void lockRetrospectiveBuffers (const juce::Array<InputDeviceInstance*>&, bool paused);

protected:
    bool endToEnd = false;
    std::atomic<bool> retrospectivePaused { false };    // written by the message thread (lockRetrospectiveBuffers), read by the device threads
    LevelMeasurer levelMeasurer;

private:
    const juce::String deviceID, name;
    const DeviceType type;
    const juce::String typeName;
    juce::String alias, defaultShortName;
    std::atomic<bool> enabled { false };    // set by the message thread, read by the audio callback too

    JUCE_DECLARE_WEAK_REFERENCEABLE (InputDevice)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputDevice)
};

} // namespace fervaline_engine

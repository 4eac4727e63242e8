/*
 * Holds what the kinds of input device share: identity, the enabled flag and the name shown to the
 * user. That name is the user's alias if there is one, otherwise a short name that starts as the
 * full name and is shortened by updateDefaultShortName against the other devices' current names.
 * Playback goes through instances made per context, while the retrospective pause flag sits on the
 * device itself.
 */
#include "fervaline_InputDevice.h"
#include "fervaline_InputDeviceInstance.h"
#include "fervaline_DeviceManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

InputDevice::InputDevice (const juce::String& id, const juce::String& n, DeviceType t,
                          const juce::String& untranslatedTypeName)
    : deviceID (id), name (n), type (t), typeName (untranslatedTypeName), defaultShortName (n)
{
    // A track's own inputs keep their aliases in memory; only physical ones are stored.
    if (! isTrackDevice())
        alias = GlobalFunctions::getSettingValue (getAliasPropertyName()).toString();
}

InputDevice::~InputDevice()
{
    // Listeners are told before the weak references are cleared; the derived part of the device is
    // already gone by now.
    notifyListenersOfDeletion();
    masterReference.clear();
}

const char* InputDevice::getStandardTypeName (DeviceType t)
{
    switch (t)
    {
        case waveDevice:            return "Wave Audio Input";
        case trackWaveDevice:       return "Track Wave Input";
        case physicalMidiDevice:    return "MIDI Input";
        case virtualMidiDevice:     return "Virtual MIDI Input";
        case trackMidiDevice:       return "Track MIDI Input";
        default:                    break;
    }

    return "";
}

juce::String InputDevice::getTypeName() const
{
    return TRANS (typeName);
}

juce::String InputDevice::getDescription() const
{
    return name + " (" + getTypeName() + ")";
}

EngineSetting InputDevice::getAliasPropertyName() const
{
    // Built from the untranslated type name, so a change of language still finds the stored alias,
    // for example "MIDI Inputin_Keys" for a "MIDI Input" named "Keys".
    return SettingKeys::deviceAlias (typeName + "in_" + name);
}

void InputDevice::setAlias (const juce::String& newAlias)
{
    if (newAlias == alias)
        return;

    alias = newAlias.substring (0, 20).trim();

    // An alias equal to the short name is dropped, so the shown name keeps following later changes
    // of the default.
    if (alias == defaultShortName)
        alias = {};
}

juce::String InputDevice::getAlias() const
{
    return alias.trim().isNotEmpty() ? alias : defaultShortName;
}

void InputDevice::updateDefaultShortName (const juce::Array<InputDevice*>& devicesOfSameKind)
{
    defaultShortName = name;

    if (isTrackDevice() || name.length() <= 20)
        return;

    juce::String bracket;

    if (name.contains ("(") && name.trim().endsWith (")"))
        bracket = name.fromLastOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false).trim();

    // Leaves room for the bracket but keeps at least 10 characters: "Long Studio Interface Input
    // (Left)" has a 4-letter bracket, so 16 characters remain, "Long Studio Inte", which becomes
    // "Long Studio (Left)" after the cut at the last space.
    auto candidate = name.substring (0, juce::jmax (20 - bracket.length(), 10)).trim();

    if (candidate.containsChar (' '))
        candidate = candidate.upToLastOccurrenceOf (" ", false, false).trim();

    if (bracket.isNotEmpty())
        candidate << " (" << bracket << ")";

    while (candidate.endsWithChar ('+') || candidate.endsWithChar ('-'))
        candidate = candidate.dropLastCharacters (1).trim();

    // Cleared first, so that this device's own entry in the list shows only a stored alias.
    defaultShortName = {};

    for (int i = devicesOfSameKind.size(); --i >= 0;)
    {
        if (auto* other = devicesOfSameKind.getUnchecked (i))
        {
            if (candidate.isNotEmpty() && other->getAlias() == candidate)
            {
                // On a clash the longer form is taken without another check, so the result depends
                // on the order in which devices are updated.
                candidate = name.substring (0, 40);
                break;
            }
        }
    }

    defaultShortName = candidate;
}

void InputDevice::setEnabled (bool b)
{
    if (b != enabled.load())
    {
        enabled.store (b);
        markChanged();
    }
}

std::unique_ptr<InputDeviceInstance> InputDevice::createInstance (EditPlaybackContext& context)
{
    return std::make_unique<InputDeviceInstance> (*this, context);
}

void InputDevice::lockRetrospectiveBuffers (const juce::Array<InputDeviceInstance*>& instances, bool paused)
{
    auto setFlags = [&]
    {
        for (auto* i : instances)
            i->getInputDevice().retrospectivePaused = paused;
    };

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
    {
        // Holding the callback lock keeps an audio block from running while only some of the flags
        // are switched.
        const juce::ScopedLock sl (dm->getAudioDeviceManager().getAudioCallbackLock());
        setFlags();
    }
    else
    {
        setFlags();
    }
}

} // namespace fervaline_engine

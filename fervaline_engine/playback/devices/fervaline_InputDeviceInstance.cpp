/*
 * Links an input device to the audio tracks whose slots hold it, and carries the armed flag
 * through to a punch-in. No target is cached: each query walks the Edit's tracks and slots again,
 * so the slots and the device's enabled flag decide the answer. Assignment changes those and then
 * writes them to the Edit's state. Arming stops a running take, updates the Edit on request, then
 * tries to join a recording under way.
 */
#include "fervaline_InputDeviceInstance.h"
#include "fervaline_InputDevice.h"
#include "fervaline_DeviceManager.h"
#include "../fervaline_EditPlaybackContext.h"
#include "../fervaline_TransportControl.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tracks/fervaline_AudioTrack.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

InputDeviceInstance::InputDeviceInstance (InputDevice& d, EditPlaybackContext& c)
    : owner (d), context (c), edit (c.getEdit())
{
}

InputDeviceInstance::~InputDeviceInstance() = default;

AudioTrack* InputDeviceInstance::findTargetTrack() const
{
    if (! owner.isEnabled())
        return nullptr;

    for (auto* at : collectAudioTracks (edit))
        for (int i = 0; i < AudioTrack::maxNumInputSlots; ++i)
            if (at->getInputDevice (i) == &owner)
                return at;

    return nullptr;
}

int InputDeviceInstance::getTargetIndex() const
{
    if (auto* at = findTargetTrack())
        for (int i = 0; i < AudioTrack::maxNumInputSlots; ++i)
            if (at->getInputDevice (i) == &owner)
                return i;

    return -1;
}

void InputDeviceInstance::setTargetTrack (AudioTrack* track, int slotIndex)
{
    if (isRecording())
    {
        GlobalFunctions::showBubbleMessage (TRANS ("Can't change tracks whilst recording is active"));
        return;
    }

    if (track == nullptr)
    {
        removeFromAllTracks();
        return;
    }

    track->setInputDevice (&owner, slotIndex);

    if (owner.isTrackDevice())
        owner.setEnabled (true);

    // Stored at once: the next rebuild of the inputs (a new playback context, a device that
    // comes or goes) reads the stored state, and would otherwise undo the choice.
    edit.writeInputDevicesToState();
}

void InputDeviceInstance::removeFromAllTracks()
{
    // Searches the slots directly, since findTargetTrack() stops at the first match and finds
    // nothing for a disabled device.
    for (auto* at : collectAudioTracks (edit))
        for (int i = 0; i < AudioTrack::maxNumInputSlots; ++i)
            if (at->getInputDevice (i) == &owner)
                at->setInputDevice (nullptr, i);

    if (owner.isTrackDevice())
        owner.setEnabled (false);

    edit.writeInputDevicesToState();
}

bool InputDeviceInstance::isLivePlayEnabled() const
{
    auto* target = findTargetTrack();
    return target != nullptr && target->acceptsLiveInput();
}

void InputDeviceInstance::setRecordingEnabled (bool enabled, bool updateEdit)
{
    if (recordEnabled == enabled)
        return;

    auto wasRecording = stopRecording();
    // Read before the flag flips, so that the comparison below also catches an override whose
    // answer depends on it.
    auto wasLive = isLivePlayEnabled();
    recordEnabled = enabled;

    // The flag has already changed here, but after a stopped take no state write, graph rebuild or
    // punch-in follows, even with updateEdit set.
    if (wasRecording)
        return;

    if (updateEdit)
    {
        edit.writeInputDevicesToState();

        if (wasLive != isLivePlayEnabled())
            edit.requestGraphRebuild();
    }

    if (enabled)
        prepareAndPunchRecord();
}

juce::String InputDeviceInstance::prepareToRecord (double, double, double, int, bool)
{
    return {};
}

double InputDeviceInstance::getPunchInPosition() const
{
    return edit.getTransport().getPosition();
}

void InputDeviceInstance::prepareAndPunchRecord()
{
    // Arming while the transport is not recording ends here; the flag alone is kept.
    if (! recordEnabled || ! edit.getTransport().isRecording())
        return;

    double sampleRate = 44100.0;
    int blockSize = 16;

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
    {
        sampleRate = dm->getSampleRate();
        blockSize = dm->getBlockSize();
    }

    // A live punch has no pre-roll: with the transport at 12.5, both recordStart and punchIn are
    // 12.5.
    auto start = getPunchInPosition();
    auto error = prepareToRecord (start, start, sampleRate, blockSize, true);

    if (error.isNotEmpty())
        GlobalFunctions::showBubbleMessage (error);
    else
        startRecording();
}

} // namespace fervaline_engine

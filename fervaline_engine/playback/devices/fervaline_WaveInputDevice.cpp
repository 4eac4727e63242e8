/*
 * Takes audio from a sound card's input channels or from a track, hands each block to the device's
 * instances, and keeps the recording settings that they use. Blocks arrive through
 * consumeNextAudioBlock, which for a track is called by an audio node that taps the track's
 * output. The instance list and the retrospective ring are shared with the audio thread under
 * instanceLock. Setters store a value, mark the device as changed and save all the settings at
 * once; loading starts from the defaults and lays the saved values over them. File names for takes
 * come from a mask whose placeholders are filled in at the end of the file.
 */
#include "fervaline_WaveInputDevice.h"
#include "fervaline_DeviceManager.h"
#include "fervaline_WaveInputDeviceInstance.h"
#include "../../utilities/fervaline_AudioScratchBuffer.h"
#include "../fervaline_TransportControl.h"
#include "../../audio_files/fervaline_AudioFileFormatManager.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tracks/fervaline_Track.h"
#include "../../project/fervaline_Project.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

namespace
{
    // Twenty decimals are enough for an ordinary float such as 0.1f to come back as the same value
    // when the text is read.
    juce::String decimalText (double v)     { return juce::String (v, 20); }

    juce::String getWavFormatName()
    {
        if (auto* wav = AudioFileFormatManager::getInstance().getWavFormat())
            return wav->getFormatName();

        return "WAV file";
    }

    // A name that cannot step out of the folder it is put in.
    juce::String legalNameOrUnknown (const juce::String& name)
    {
        auto legal = juce::File::createLegalFileName (name).trim();

        // A name made of dots alone, such as "..", is still there after the illegal characters are
        // removed, and it would mean a folder rather than a file.
        if (legal.isEmpty() || legal.containsOnly ("."))
            return TRANS ("Unknown");

        return legal;
    }
}

WaveInputDevice::WaveInputDevice (const juce::String& id, const juce::String& n, DeviceType t,
                                  int left, int right)
    : InputDevice (id, n, t, getStandardTypeName (t)), leftChannel (left), rightChannel (right)
{
    loadSettings();
}

WaveInputDevice::~WaveInputDevice()
{
    saveSettings();
}

juce::String WaveInputDevice::getDescription() const
{
    if (getDeviceType() == trackWaveDevice)
        return getAlias() + " (" + getTypeName() + ")";

    return InputDevice::getDescription();
}

void WaveInputDevice::setEnabled (bool b)
{
    if (b == isEnabled())
        return;

    InputDevice::setEnabled (b);

    if (isTrackDevice())
    {
        // Track devices share one settings entry, so switching one on or off picks up what another
        // has saved since.
        loadSettings();
        return;
    }

    // Last: the manager's rebuild deletes this device.
    if (followsChannelSets)
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            dm->setWaveInChannelsEnabled (leftChannel, rightChannel, b);
}

void WaveInputDevice::setEnabledFromChannelSets (bool b)
{
    // From here on, setEnabled passes the user's choice on to the manager. The base version is
    // called directly because this change already comes from the channel sets and must not be sent
    // back to them.
    followsChannelSets = true;
    InputDevice::setEnabled (b);
}

std::unique_ptr<InputDeviceInstance> WaveInputDevice::createInstance (EditPlaybackContext& context)
{
    if (! isTrackDevice() && retrospectiveRing == nullptr)
    {
        // The ring is made with the first instance and kept for later ones. It is allocated before
        // the lock is taken, so the audio thread waits only for the pointer to be moved in.
        auto ring = std::make_unique<RetrospectiveInputRing>();
        const juce::ScopedLock sl (instanceLock);
        retrospectiveRing = std::move (ring);
    }

    return std::make_unique<WaveInputDeviceInstance> (*this, context);
}

void WaveInputDevice::addInstance (WaveInputDeviceInstance* i)
{
    instances.ensureStorageAllocated (instances.size() + 1);
    const juce::ScopedLock sl (instanceLock);
    // An instance added twice is still listed once, so it doesn't get the same block twice.
    instances.addIfNotAlreadyThere (i);
}

void WaveInputDevice::removeInstance (WaveInputDeviceInstance* i)
{
    // The audio callback holds this lock through its whole loop. Once the removal is done, no
    // other thread is still inside the instance on behalf of that loop, and none will enter it
    // from there.
    const juce::ScopedLock sl (instanceLock);
    instances.removeAllInstancesOf (i);
}

int WaveInputDevice::getNumInstances() const
{
    const juce::ScopedLock sl (instanceLock);
    return instances.size();
}

void WaveInputDevice::updateRetrospectiveBufferLength (double seconds)
{
    // There is no ring until createInstance has made one; a length given before that is ignored
    // here.
    if (retrospectiveRing != nullptr)
        retrospectiveRing->setLengthSeconds (seconds);
}

void WaveInputDevice::consumeNextAudioBlock (const float* const* inputs, int numInputChannels, int numSamples,
                                             double streamTime) noexcept
{
    if (! isEnabled())
        return;

    const juce::ScopedLock sl (instanceLock);
    // A null ring tells the instances that nothing is to be kept while the capture is paused.
    auto* ring = isRetrospectivePaused() ? nullptr : retrospectiveRing.get();

    // Only the first instance gets the level measurer, so with three instances a block is not
    // offered for measuring three times. With no instances the block goes nowhere.
    for (int i = 0; i < instances.size(); ++i)
        instances.getUnchecked (i)->acceptInputBuffer (inputs, numInputChannels, numSamples,
                                                       i == 0 ? &levelMeasurer : nullptr,
                                                       ring, i == 0, streamTime);
}

AudioNode* WaveInputDevice::createWaveInputDeviceNode (AudioNode* trackNode)
{
    return new WaveInputDeviceAudioNode (trackNode, *this);
}

//==============================================================================
WaveInputDevice::WaveInputDeviceAudioNode::WaveInputDeviceAudioNode (AudioNode* inputToOwn, WaveInputDevice& d)
    : SingleInputAudioNode (inputToOwn), device (d), heldBack (2, 2 * 32)
{
    // A new juce::AudioBuffer holds undefined samples, and the first render passes this buffer to
    // the device before anything has been written to it.
    heldBack.clear();
}

WaveInputDevice::WaveInputDeviceAudioNode::~WaveInputDeviceAudioNode()
{
    releaseResources();
}

void WaveInputDevice::WaveInputDeviceAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    SingleInputAudioNode::prepareAudioNodeToPlay (info);
    // Room for two blocks: a block size of 512 gives 1024 samples. The lower limit of 1 keeps the
    // buffer from being empty when the size is zero.
    heldBack.setSize (2, 2 * juce::jmax (1, info.blockSizeSamples));
    heldBack.clear();

    // The length of a block in seconds, used to date the held block. 480 samples at 48000 Hz give
    // 0.01. A rate of zero is not divided by.
    if (info.sampleRate > 0.0)
        blockLength = info.blockSizeSamples / info.sampleRate;
}

void WaveInputDevice::WaveInputDeviceAudioNode::releaseResources()
{
    SingleInputAudioNode::releaseResources();
    heldBack.setSize (2, 2 * 32);
    heldBack.clear();
    blockLength = 0.0;
}

void WaveInputDevice::WaveInputDeviceAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr)
        return;

    const auto numSamples = juce::jmin (rc.bufferNumSamples, heldBack.getNumSamples());
    const auto numChannels = rc.destBuffer->getNumChannels();

    AudioScratchBuffer scratch (numChannels, rc.bufferNumSamples);
    auto& buffer = scratch.buffer;
    buffer.clear();

    // The track is rendered alone into a cleared buffer from sample 0. Rendered straight into the
    // destination, it would be mixed with what other nodes have put there, and the device would
    // record that too.
    auto inner = rc;
    inner.destBuffer = &buffer;
    inner.bufferStartSample = 0;
    inner.channelRoom = nullptr;
    SingleInputAudioNode::renderAdding (inner);

    // The previous block goes to the device first, stamped with the time it was made at.
    const float* channels[2] = { heldBack.getReadPointer (0), heldBack.getReadPointer (1) };
    // This must come before the copy below, which overwrites the held block. With a block length
    // of 0.01, a render that starts at 2.0 s delivers audio stamped 1.99 s.
    device.consumeNextAudioBlock (channels, 2, numSamples, rc.streamTime.getStart() - blockLength);

    if (buffer.hasBeenCleared() || numChannels == 0)
    {
        // Silence has to replace the held block as well, or the last sound would be delivered
        // again at each later render.
        heldBack.clear();
    }
    else
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            // The device is always given two channels. A mono track fills the first and leaves the
            // second silent; channels past the second are not recorded.
            if (ch < numChannels)
                heldBack.copyFrom (ch, 0, buffer, ch, 0, numSamples);
            else
                heldBack.clear (ch, 0, numSamples);
        }
    }

    // What is heard is the current block, without delay; only the copy for the device runs one
    // block late.
    for (int ch = 0; ch < numChannels; ++ch)
        rc.destBuffer->addFrom (ch, rc.bufferStartSample, buffer, ch, 0, rc.bufferNumSamples);
}

//==============================================================================
juce::StringArray WaveInputDevice::getRecordModeNames()
{
    // The position in this list is the stored mode number: getRecordModeName indexes it and
    // setRecordMode searches it. Reordering the texts would change what saved settings mean.
    return { TRANS ("Overlay newly recorded clips onto edit"),
             TRANS ("Replace old clips in edit with new ones"),
             TRANS ("Don't make recordings from this device") };
}

juce::StringArray WaveInputDevice::getRecordFormatNames()
{
    juce::StringArray names;
    auto& afm = AudioFileFormatManager::getInstance();

    for (auto* f : { afm.getWavFormat(), afm.getAiffFormat(), afm.getFlacFormat() })
        if (f != nullptr)
            names.add (f->getFormatName());

    return names;
}

juce::String WaveInputDevice::getDefaultFilenameMask()
{
    // Only the word for a take is translated. The placeholders stay as they are, since
    // expandFilenameMask looks for these exact words.
    return "%projectdir%/%edit%_%track%_" + TRANS ("Take") + "_%take%";
}

juce::String WaveInputDevice::getRecordModeName() const
{
    return getRecordModeNames()[recordMode];
}

double WaveInputDevice::combineRecordAdjustment (double adjustmentMs, double deviceLatencyMs)
{
    // Turns milliseconds into seconds and keeps the sum within three seconds either way: 120 and
    // 30 give 0.15, while 5000 and 0 give 3.0.
    return juce::jlimit (-3.0, 3.0, (adjustmentMs + deviceLatencyMs) * 0.001);
}

double WaveInputDevice::getRecordAdjustmentSeconds() const
{
    double latencyMs = 0.0;

    // A track's audio doesn't come through the sound card, so no device latency is added for it.
    if (! isTrackDevice())
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            latencyMs = dm->getDeviceLatencyMs();

    return combineRecordAdjustment (recordAdjustmentMs, latencyMs);
}

juce::AudioFormat* WaveInputDevice::getRecordFormat() const
{
    return AudioFileFormatManager::getInstance().getNamedFormat (recordFormatName);
}

juce::Array<int> WaveInputDevice::getPossibleBitDepths() const
{
    if (auto* f = getRecordFormat())
        return f->getPossibleBitDepths();

    return {};
}

void WaveInputDevice::checkBitDepthIsValid()
{
    auto depths = getPossibleBitDepths();

    // A depth that the format lacks becomes the last one it lists: 32 with a list of 16 and 24
    // becomes 24. An unknown format has no depths and gives 0.
    if (! depths.contains (bitDepth))
        bitDepth = depths.isEmpty() ? 0 : depths.getLast();
}

//==============================================================================
void WaveInputDevice::changed()
{
    markChanged();
    saveSettings();
}

void WaveInputDevice::setGainDb (float v)
{
    if (v != gainDb)    { gainDb = v; changed(); }
}

void WaveInputDevice::setTriggerDb (float v)
{
    if (v != triggerDb) { triggerDb = v; changed(); }
}

void WaveInputDevice::setBitDepth (int v)
{
    if (v != bitDepth)  { bitDepth = v; changed(); }
}

void WaveInputDevice::setRecordMode (const juce::String& modeName)
{
    // An unknown name gives -1 and leaves the mode as it was.
    auto mode = getRecordModeNames().indexOf (modeName);

    if (mode >= 0 && mode != recordMode)
    {
        recordMode = mode;
        changed();
    }
}

void WaveInputDevice::setRecordAdjustmentMs (double ms)
{
    // Limited before the comparison, so asking for 900 twice stores 500 once and saves once.
    ms = juce::jlimit (-500.0, 500.0, ms);

    if (ms != recordAdjustmentMs)   { recordAdjustmentMs = ms; changed(); }
}

void WaveInputDevice::setRecordFormat (const juce::String& formatName)
{
    if (formatName != recordFormatName)
    {
        recordFormatName = formatName;
        // The depth is fitted to the new format before changed() saves, so the two are stored as a
        // matching pair.
        checkBitDepthIsValid();
        changed();
    }
}

void WaveInputDevice::setFilenameMask (const juce::String& newMask)
{
    auto mask = newMask.isEmpty() ? getDefaultFilenameMask() : newMask;

    if (mask != filenameMask)   { filenameMask = mask; changed(); }
}

void WaveInputDevice::resetFilenameMask()
{
    if (filenameMask != getDefaultFilenameMask())
        setFilenameMask ({});
}

void WaveInputDevice::setEndToEnd (bool b)
{
    if (b != endToEnd)
        flipEndToEnd();
}

void WaveInputDevice::flipEndToEnd()
{
    // The flag is flipped before the restart, so anything that reads it while restarting sees the
    // new value.
    endToEnd = ! endToEnd;
    TransportControl::restartAllTransports (false);
    changed();
}

void WaveInputDevice::setStereoPair (bool stereo)
{
    // A mono input has -1 as its right channel, so the larger number is always a real channel when
    // there is one. Channels (2, -1) give 2 and (2, 3) give 3, and both halve to pair 1, as
    // WaveChannelSets counts pairs.
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->setStereoInputChannels (juce::jmax (leftChannel, rightChannel), stereo);
}

//==============================================================================
EngineSetting WaveInputDevice::getSettingsKey() const
{
    // Each sound card input has its own entry under its name, while all track devices use a single
    // one.
    return SettingKeys::waveInputDevice (isTrackDevice() ? juce::String ("FERVALINE_TRACK_DEVICE") : getName());
}

void WaveInputDevice::setDefaults()
{
    filenameMask = getDefaultFilenameMask();
    gainDb = 0.0f;
    endToEnd = false;
    recordFormatName = getWavFormatName();
    triggerDb = -50.0f;
    recordMode = overlay;
    bitDepth = 24;
    recordAdjustmentMs = 0.0;
}

void WaveInputDevice::loadSettings()
{
    // Every value is set first, so an attribute that is absent from the saved entry leaves its
    // default standing.
    setDefaults();

    if (auto xml = GlobalFunctions::getXmlSettingValue (getSettingsKey()))
    {
        filenameMask = xml->getStringAttribute ("filename", filenameMask);

        if (xml->hasAttribute ("gainDb"))
            gainDb = (float) xml->getDoubleAttribute ("gainDb");

        endToEnd = xml->getBoolAttribute ("etoe", endToEnd);
        recordFormatName = xml->getStringAttribute ("format", recordFormatName);

        if (xml->hasAttribute ("bits"))
            bitDepth = xml->getIntAttribute ("bits");

        // A saved format that is no longer offered falls back to WAV. This has to happen before
        // the depth is checked against the format at the end.
        if (! getRecordFormatNames().contains (recordFormatName))
            recordFormatName = getWavFormatName();

        if (xml->hasAttribute ("triggerDb"))
            triggerDb = (float) xml->getDoubleAttribute ("triggerDb");

        // The mode is later used as an index into the list of mode names, so a number out of range
        // is brought back to the nearest valid one.
        if (xml->hasAttribute ("mode"))
            recordMode = juce::jlimit ((int) overlay, (int) dontRecord, xml->getIntAttribute ("mode"));

        if (xml->hasAttribute ("adjustMs"))
        {
            auto ms = xml->getDoubleAttribute ("adjustMs");
            // Tested first because a NaN fails both comparisons in jlimit and would come out of it
            // unchanged.
            recordAdjustmentMs = std::isfinite (ms) ? juce::jlimit (-500.0, 500.0, ms) : 0.0;
        }

        if (recordAdjustmentMs != 0.0)
            juce::Logger::writeToLog ("Manual record adjustment: " + juce::String (recordAdjustmentMs) + "ms");
    }

    checkBitDepthIsValid();
}

void WaveInputDevice::saveSettings()
{
    juce::XmlElement xml ("SETTINGS");
    xml.setAttribute ("filename", filenameMask);
    xml.setAttribute ("gainDb", decimalText (gainDb));
    xml.setAttribute ("etoe", endToEnd ? 1 : 0);
    xml.setAttribute ("format", recordFormatName);
    xml.setAttribute ("bits", bitDepth);
    xml.setAttribute ("triggerDb", decimalText (triggerDb));
    xml.setAttribute ("mode", recordMode);
    xml.setAttribute ("adjustMs", decimalText (recordAdjustmentMs));

    GlobalFunctions::setXmlSettingValue (getSettingsKey(), xml);
}

void WaveInputDevice::resetToDefault()
{
    // The entry has to go first, since loadSettings would otherwise read the old values straight
    // back.
    GlobalFunctions::removeSettingValue (getSettingsKey());
    loadSettings();
}

//==============================================================================
juce::File WaveInputDevice::expandRecordingFilename (const Edit* edit, const juce::String& mask, Track* track, int take)
{
    // Without an edit, or with one that has no project, takes go to the current working directory.
    auto projectFolder = juce::File::getCurrentWorkingDirectory();
    juce::String editName, trackName;

    if (edit != nullptr)
    {
        editName = edit->getName();

        if (auto project = edit->findOwningProject())
            projectFolder = project->getDefaultMediaFolder (2);
    }

    if (track != nullptr)
        trackName = track->getName();

    return expandFilenameMask (mask, projectFolder, editName, trackName, take, juce::Time::getCurrentTime());
}

juce::File WaveInputDevice::expandFilenameMask (const juce::String& mask, const juce::File& projectFolder,
                                                const juce::String& editName, const juce::String& trackName,
                                                int take, juce::Time now)
{
    auto date = juce::String (now.getDayOfMonth()) + TRANS (juce::Time::getMonthName (now.getMonth(), true))
                  + juce::String (now.getYear());
    // The hour has no leading zero: 9:05:07 gives "90507" and 14:05:07 gives "140507".
    auto time = juce::String::formatted ("%d%02d%02d", now.getHours(), now.getMinutes(), now.getSeconds());

    auto text = mask;

    // Without a take number, successive takes would get the same name. The mask "Song" with take 3
    // gives "Song_3".
    if (! text.containsIgnoreCase ("%take%"))
        text << "_%take%";

    // The folder goes in as it is because its separators are needed, while the names are made
    // legal first. With the folder /P, the edit "Song", no track and take 2,
    // "%projectdir%/%edit%_%track%_%take%" gives "/P/Song_Unknown_2".
    text = text.replace ("%projectdir%", projectFolder.getFullPathName(), true)
               .replace ("%edit%", legalNameOrUnknown (editName), true)
               .replace ("%track%", legalNameOrUnknown (trackName), true)
               .replace ("%date%", date, true)
               .replace ("%time%", time, true)
               .replace ("%take%", juce::String (take), true)
               .trim();

    // A text that is already a full path is used as it stands; any other is placed under the
    // project folder. No file extension is added here.
    return projectFolder.getChildFile (text);
}

} // namespace fervaline_engine

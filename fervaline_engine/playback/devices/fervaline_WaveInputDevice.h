#pragma once

#include "fervaline_InputDevice.h"
#include "fervaline_RetrospectiveInputRing.h"
#include "../fervaline_LevelMeasurer.h"
#include "../audionodes/fervaline_SingleInputAudioNode.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_engine
{

class Edit;
class Track;
class WaveInputDeviceInstance;

//==============================================================================
/**
    An audio input: a channel pair of the open audio device, or the wave input an audio track
    offers (its output, for another track to record). Keeps the user's recording settings for
    the input (take-file mask, gain, format, bit depth, mode, trigger, adjustment) in the engine
    settings under "wavein_" + its name; every track input shares
    "wavein_FERVALINE_TRACK_DEVICE". Loads them when made, saves them on every change and when
    deleted.

    Hands every input block to its instances (one WaveInputDeviceInstance per playback
    context), which record, monitor and fill the device's retrospective ring (sound-card
    inputs only).

    Owned by the device manager or by its audio track; message thread, except
    consumeNextAudioBlock (audio thread, under the device's lock, which the message thread
    takes only to add or remove an instance).
*/
class WaveInputDevice  : public InputDevice
{
public:
    /** A sound-card input on one channel (right -1) or a pair, or (channels -1) a track's input. */
    WaveInputDevice (const juce::String& deviceID, const juce::String& name, DeviceType,
                     int leftChannel = -1, int rightChannel = -1);
    ~WaveInputDevice() override;

    bool isMidi() const override    { return false; }

    /** A track input shows its alias in its description. */
    juce::String getDescription() const override;

    int getLeftChannel() const noexcept     { return leftChannel; }
    int getRightChannel() const noexcept    { return rightChannel; }
    bool isStereoPair() const noexcept      { return leftChannel >= 0 && rightChannel >= 0; }

    /** A track input reloads its (shared) settings when switched; a sound-card input that the
        device manager made from its channel sets switches its channels there, which rebuilds
        the device list (and deletes this device). */
    void setEnabled (bool) override;

    /** The device manager's switch while it builds the list from its channel sets: marks the
        device as one of them, so that later switches go back to the sets. */
    void setEnabledFromChannelSets (bool);

    /** Audio thread, from the device manager's callback (or a track's output node): the block
        of inputs that starts at the stream time. When enabled, each instance takes it in turn;
        the first gets the meter and fills the retrospective ring. */
    virtual void consumeNextAudioBlock (const float* const* inputs, int numInputChannels, int numSamples,
                                        double streamTime) noexcept;

    /** A WaveInputDeviceInstance; a sound-card input makes its retrospective ring with its first. */
    std::unique_ptr<InputDeviceInstance> createInstance (EditPlaybackContext&) override;

    /** Called by the instances themselves (message thread, under the device's lock). */
    void addInstance (WaveInputDeviceInstance*);
    void removeInstance (WaveInputDeviceInstance*);
    int getNumInstances() const;

    /** Null for a track input and before the first instance. */
    RetrospectiveInputRing* getRetrospectiveRing() const noexcept   { return retrospectiveRing.get(); }
    void updateRetrospectiveBufferLength (double seconds) override;

    /** Wraps a track's own node: its output reaches this (track) input one block late. */
    AudioNode* createWaveInputDeviceNode (AudioNode* trackNode);

    //==============================================================================
    /**
        Passes a track's output on unchanged and hands it, one block late, to the track's own
        wave input, stamped with the stream time of the block it was rendered in, so that
        another track can record it. The first block handed on after preparing is silence.

        Owned by the track's graph; audio thread, except prepare and release.
    */
    class WaveInputDeviceAudioNode  : public SingleInputAudioNode
    {
    public:
        WaveInputDeviceAudioNode (AudioNode* inputToOwn, WaveInputDevice&);
        ~WaveInputDeviceAudioNode() override;

        void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
        void releaseResources() override;
        void renderOver (const NodeRenderContext& rc) override      { renderOverUsingRenderAdding (rc); }
        void renderAdding (const NodeRenderContext&) override;

    private:
        WaveInputDevice& device;
        juce::AudioBuffer<float> heldBack;
        double blockLength = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveInputDeviceAudioNode)
    };

    //==============================================================================
    enum RecordMode { overlay = 0, replace = 1, dontRecord = 2 };

    static juce::StringArray getRecordModeNames();
    static juce::StringArray getRecordFormatNames();

    /** "%projectdir%/%edit%_%track%_Take_%take%" (with "Take" translated). */
    static juce::String getDefaultFilenameMask();

    const juce::String& getFilenamePattern() const noexcept    { return filenameMask; }
    float getGainDb() const noexcept                        { return gainDb; }
    float getTriggerDb() const noexcept                     { return triggerDb; }
    int getBitDepth() const noexcept                        { return bitDepth; }
    int getRecordMode() const noexcept                      { return recordMode; }
    juce::String getRecordModeName() const;
    const juce::String& getRecordFormatName() const noexcept{ return recordFormatName; }

    /** The panels' name for the record format: the same text as getRecordFormatName. */
    const juce::String& getFileFormat() const noexcept      { return getRecordFormatName(); }
    double getRecordAdjustmentMs() const noexcept           { return recordAdjustmentMs; }

    /** The manual adjustment plus (for a sound-card input) the device's latency, in seconds,
        within ±3 s. */
    double getRecordAdjustmentSeconds() const;
    static double combineRecordAdjustment (double adjustmentMs, double deviceLatencyMs);

    juce::AudioFormat* getRecordFormat() const;
    juce::Array<int> getPossibleBitDepths() const;

    /** A depth the format cannot write becomes its highest one (0 when it offers none). */
    void checkBitDepthIsValid();

    // Each setter does nothing for an unchanged value, and saves otherwise.
    void setGainDb (float);
    void setTriggerDb (float);
    void setBitDepth (int);
    void setRecordMode (const juce::String& modeName);
    void setRecordAdjustmentMs (double);          // within ±500 ms
    void setRecordFormat (const juce::String& formatName);
    void setFilenameMask (const juce::String&);   // empty: the default mask
    void resetFilenameMask();
    void setEndToEnd (bool);
    void flipEndToEnd();

    /** Joins or splits this input's channel pair in the device manager (which rebuilds the
        list, deleting this device). */
    void setStereoPair (bool);

    //==============================================================================
    void loadSettings();
    void saveSettings();
    void resetToDefault();
    EngineSetting getSettingsKey() const;

    /** The file a take is recorded into: the mask with its tokens (any case) replaced —
        %projectdir% (the project's recording folder, or the current folder), %edit%, %track%
        (legal file names, "Unknown" without a name), %date%, %time%, %take% (appended as
        "_" + %take% when missing). A result that is not a full path lies in that folder. */
    static juce::File expandRecordingFilename (const Edit*, const juce::String& mask, Track*, int take);

    /** The same with the parts given: the names as they are (made legal here) and the time the
        date and time tokens show. */
    static juce::File expandFilenameMask (const juce::String& mask, const juce::File& projectFolder,
                                          const juce::String& editName, const juce::String& trackName,
                                          int take, juce::Time now);

private:
    const int leftChannel, rightChannel;
    bool followsChannelSets = false;
    std::unique_ptr<RetrospectiveInputRing> retrospectiveRing;
    juce::Array<WaveInputDeviceInstance*> instances;     // guarded by instanceLock
    juce::CriticalSection instanceLock;

    juce::String filenameMask, recordFormatName;
    float gainDb = 0.0f, triggerDb = -50.0f;
    int bitDepth = 24, recordMode = overlay;
    double recordAdjustmentMs = 0.0;

    void setDefaults();
    void changed();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveInputDevice)
};

} // namespace fervaline_engine

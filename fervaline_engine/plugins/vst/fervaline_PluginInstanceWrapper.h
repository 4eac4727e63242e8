#pragma once

#include "fervaline_ExtraVSTCallbacks.h"
#include "fervaline_PluginProcessManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_engine
{

class AudioFilter;
class Edit;

//==============================================================================
/**
    The only way a hosted (external) plug-in reaches its instance. The instance lives either
    in this process, owned by the wrapper, or in a hosting child process reached through the
    plug-in process manager by the wrapper's plug-in id; every operation takes the local
    instance when there is one and otherwise calls the child's instance through the manager,
    answering the manager's default when the child holds none. A wrapper whose creation failed answers the same
    defaults and ignores setters.

    Parameters are reached by index, over the instance's getParameters() list.

    Owned by its plug-in; no lock of its own: the caller decides the thread, as it does for the
    instance. Made and destroyed on the message thread.
*/
class PluginInstanceWrapper
{
public:
    /** Makes the instance from the description, in this process when loadInProcess is set (the
        format manager's format for it, at this rate and block size); a failure leaves it without
        an instance and the reason in errorMessage. */
    PluginInstanceWrapper (AudioFilter& owner, bool loadInProcess, const juce::PluginDescription&,
                           double sampleRate, int blockSize, juce::String& errorMessage);

    /** Wraps an instance made elsewhere; null stands for a failed creation. */
    PluginInstanceWrapper (AudioFilter& owner, std::unique_ptr<juce::AudioPluginInstance> localInstance);

    /** Hands the local instance to the AsyncPluginDeleter (some plug-ins are deleted at once). */
    ~PluginInstanceWrapper();

    AudioFilter& getOwner() const noexcept                      { return owner; }

    /** The owner's item number in the low half, its Edit's instance serial in the high half. */
    juce::int64 getPluginID() const noexcept                    { return pluginID; }
    static juce::int64 makePluginID (const Edit&, int itemNumber) noexcept;

    /** The instance in this process, or null. */
    juce::AudioPluginInstance* getLocalInstance() const noexcept { return instance.get(); }

    bool isLoaded() const;

    //==============================================================================
    juce::String getName() const;

    /** Counted: releaseResources reaches the instance only while a prepare is unmatched. */
    void prepareToPlay (double sampleRate, int blockSize);
    void releaseResources();
    int getPrepareCount() const noexcept                        { return prepareCount; }

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&);

    /** The channels of all input (or output) buses together. */
    int getTotalNumInputChannels() const;
    int getTotalNumOutputChannels() const;
    juce::String getInputChannelName (int channel) const;
    juce::String getOutputChannelName (int channel) const;

    /** Whether an input bus after the main one exists but is switched off: a side-chain input
        the module offers without turning it on. Local instances only. */
    bool hasInactiveAuxiliaryInput() const;

    /** Switches every input bus after the main one on (in its last layout) or off. A prepared
        instance is released for the change and prepared again, as the toolkit's hosts need it
        idle for a layout change; false (the layout unchanged) when the module refuses, or for
        an instance in the hosting child. The caller keeps the audio thread out meanwhile. */
    bool setAuxiliaryInputsEnabled (bool shouldBeEnabled);

    /** The latency the module reports, held to 0 ... maxLatencySeconds at its rate: a module
        that claims minutes (a bad port value) would have its track read that far ahead and a
        rack keep a delay line as long. */
    int getLatencySamples() const;

    /** The latency as the module reports it, unchecked. */
    int getReportedLatencySamples() const;

    static constexpr double maxLatencySeconds = 10.0;

    /** How long a rendered block may take in the hosting child before it is left as it was. */
    static constexpr double offlineBlockTimeoutMs = 10000.0;

    double getTailLengthSeconds() const;
    bool acceptsMidi() const;
    bool producesMidi() const;

    void suspendProcessing (bool);
    void reset();

    /** Offline processing lets the instance take as long as it needs per block (renders);
        realtime is what live playback needs. */
    void setNonRealtime (bool isNonRealtime);

    //==============================================================================
    int getNumParameters() const;
    juce::String getParameterName (int index) const;
    float getParameter (int index) const;
    juce::String getParameterText (int index) const;
    juce::String getParameterLabel (int index) const;
    bool isParameterAutomatable (int index) const;
    void setParameter (int index, float value);
    void beginParameterChangeGesture (int index);
    void endParameterChangeGesture (int index);

    int getNumPrograms() const;
    int getCurrentProgram() const;
    void setCurrentProgram (int index);
    juce::String getProgramName (int index) const;
    void changeProgramName (int index, const juce::String&);

    void getStateInformation (juce::MemoryBlock&) const;
    void setStateInformation (const void* data, int size);

    juce::PluginDescription getPluginDescription() const;

    /** The module's parameter-structure file: "<module>.vstxml" beside the module file or
        bundle (the toolkit's VST3 format finds none itself); null when there is none. */
    std::unique_ptr<juce::XmlElement> getVSTXml() const;

    /** Bank and program files are VST2's; no hosted format reads or writes them here. */
    bool loadFromFxbData (const void* data, size_t size);
    bool saveToFxbData (juce::MemoryBlock&, bool asBank);

    /** The toolkit hands these only to VST2 modules, so a local instance keeps them here. */
    void setExtraFunctions (std::unique_ptr<ExtraVSTCallbacks>);
    ExtraVSTCallbacks* getExtraFunctions() const;

    void setPlayHead (juce::AudioPlayHead*);

    /** Null is ignored. */
    void addListener (juce::AudioProcessorListener*);
    void removeListener (juce::AudioProcessorListener*);

    /** The channel-type name of a channel of the first bus ("Left", "Right", ...); empty
        without buses. */
    static juce::String getBusChannelName (const juce::Array<juce::AudioProcessor::Bus*>&, int channel);

    //==============================================================================
    /** Tells the owning plug-in of instance changes: a changed latency rebuilds the Edit's
        playback graph, the parameter list is refreshed and the plug-in marked changed. */
    class ProcessorChangedManager  : public PluginProcessManager::PluginListener
    {
    public:
        explicit ProcessorChangedManager (PluginInstanceWrapper&);
        ~ProcessorChangedManager() override;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;

    private:
        PluginInstanceWrapper& wrapper;
        juce::WeakReference<ProcessorChangedManager> selfReference;   // made here, copied by other threads

        void handleChange();

        JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorChangedManager)
        JUCE_DECLARE_NON_COPYABLE (ProcessorChangedManager)
    };

private:
    AudioFilter& owner;
    const juce::int64 pluginID;
    int prepareCount = 0;
    double preparedSampleRate = 44100.0;
    int preparedBlockSize = 0;
    bool nonRealtime = false;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    PluginProcessManager::Ptr processManager;
    std::unique_ptr<ExtraVSTCallbacks> localExtraFunctions;
    std::unique_ptr<ProcessorChangedManager> changeListener;

    juce::AudioProcessorParameter* findParameter (int index) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginInstanceWrapper)
};

} // namespace fervaline_engine

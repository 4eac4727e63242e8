#pragma once

#include "fervaline_EffectBlock.h"
#include "fervaline_ValueTreeAudioProcessor.h"

#include <map>
#include <vector>

namespace fervaline
{

//==============================================================================
/**
    The base every suite effect derives from. It turns the host's prepareToPlay and processBlock
    into the effect's prepareEffect and processEffectBlock (output channels without an input
    arrive zeroed), keeps the effect's small settings file, creates the parameters and the
    program tree, and hands out controls and values bound to parameters.

    An effect's constructor: passes its ProcessorInfo here; creates its parameters with
    addParameter in index order (getParameterIDText gives the id of each index); assigns
    createProgramTree() to the parameter state's state; takes its live value pointers; adds its
    factory programs with addProgram and chooses program 0. It also has a static
    createProcessorInfo() for its PluginType.

    prepareToPlay and processBlock run on the audio thread and touch no tree and no lock;
    everything else is message-thread work.
*/
class FervalineAudioProcessor  : public ValueTreeAudioProcessor,
                                 private juce::AsyncUpdater
{
public:
    explicit FervalineAudioProcessor (const ProcessorInfo&);
    FervalineAudioProcessor (const ProcessorInfo&, const BusesProperties&);
    ~FervalineAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override    {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using ValueTreeAudioProcessor::processBlock;

    /** The effect's block; the buffer holds the input, the extra outputs zeroed. Audio thread. */
    virtual void processEffectBlock (EffectBlock&)      {}

    /** Prepares the effect's engine; processing is stopped meanwhile. */
    virtual void prepareEffect (EffectPrepareSpec)      {}

    /** True for effects whose editor keeps one size. */
    virtual bool hasFixedSizeEditor() const             { return false; }

    /** The editor createEditor gives, or null. */
    virtual juce::AudioProcessorEditor* createEffectEditor()    { return nullptr; }

    //==============================================================================
    /** Creates the next parameter (its index is the number made so far, its id
        getParameterIDText of that index) in the parameter state, starting at defaultValue.
        Either text function may be empty. */
    juce::RangedAudioParameter* addParameter (const juce::String& name, const juce::String& label,
                                              float start, float end, float interval, float skew,
                                              float defaultValue,
                                              std::function<juce::String (float)> valueToText = {},
                                              std::function<float (const juce::String&)> textToValue = {});

    /** Whether the parameter at that index was given its own value-to-text (text-to-value)
        function; false for any other index. */
    bool hasValueToText (int index) const;
    bool hasTextToValue (int index) const;

    /** A new `PROGRAM` tree of this effect, for the parameter state's state. */
    juce::ValueTree createProgramTree() const;

    /** Every parameter's default as a plain value, in index order (not snapped). */
    juce::Array<float> getDefaultParameterValues() const;

    /** Appends a factory program of the values, stored under the ids of their indexes (fewer
        values leave the rest of the parameters out of it). */
    void addProgram (const juce::String& name, int version, const juce::Array<float>& values);

    /** True when the program is one of the user's presets (`userProgram`). */
    bool isUserProgram (int index) const;

    /** The folder of the effect's preset files, made when it is missing (it may still not exist
        when it cannot be made). */
    juce::File getPresetsFolder() const;

    /** "Save": the current values into the user preset and the file it was read from or
        written to. False for a factory program; false, with an error line, when the file cannot
        be written (the program holds the values all the same). */
    bool saveProgram (int index);

    /** "Save as": the current values as a user preset of that name, written to its file and
        made current. A user preset of the same name is replaced in place; a name whose file is
        taken by another preset gets "name 2.preset". An empty name, or a file that cannot be
        written, leaves the list as it was and gives false. */
    bool saveProgramAs (const juce::String& name);

    /** "Delete": moves the user preset's file to the trash and removes the program. When the
        trash refuses, the program and the file stay and it gives false; factory programs stay. */
    bool deleteProgram (int index);

    /** The file a user preset was read from or written to; none for factory programs. */
    juce::File getPresetFile (int index) const;

    /** Reads the user's presets again: every user preset leaves the list, then every preset file
        of the folder and its sub-folders joins it. The constructor asks for it asynchronously. */
    void refreshUserPresets();

    //==============================================================================
    using AttachedSlider = std::pair<std::unique_ptr<juce::Slider>,
                                     std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>>;
    using AttachedComboBox = std::pair<std::unique_ptr<juce::ComboBox>,
                                       std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>>;

    /** A slider bound to the parameter at that index, with its skew and its label as suffix;
        both null when there is no such parameter. */
    AttachedSlider createAttachedSlider (int index);

    /** A combo box of the items (ids 1, 2, 3...) bound to the parameter; both null when there is
        no such parameter. */
    AttachedComboBox createAttachedComboBox (int index, const juce::StringArray& items);

    /** A Value following the parameter's plain value (on the message thread) and setting it
        through its binding; it reads 0 and ignores writes when there is no such parameter. */
    juce::Value getParameterAsValue (int index);

    //==============================================================================
    /** The effect's settings ("colourScheme"), saved 3000 ms after a change. */
    juce::PropertiesFile& getSettings() noexcept    { return settings; }

    /** Stores the editors' colour scheme (0 dark, anything else light). */
    void setColourScheme (int scheme);

    /** The stored colour scheme; 0 (dark) when there is none or it is no number. */
    int getColourScheme() const;

    /** The settings file's path, its folder created. */
    juce::File getSettingsFile() const;

private:
    //==============================================================================
    juce::PropertiesFile settings;
    std::map<int, bool> hasValueToTextByIndex, hasTextToValueByIndex;

    /** The file of each program read from or saved to one (compared by tree identity). */
    std::vector<std::pair<juce::ValueTree, juce::File>> presetFiles;

    void fillWithCurrentValues (juce::ValueTree& program);
    bool writeProgram (const juce::ValueTree& program, const juce::File&);
    void rememberFile (const juce::ValueTree& program, const juce::File&);
    void forgetFile (const juce::ValueTree& program);

    void handleAsyncUpdate() override;

    static juce::PropertiesFile::Options getSettingsOptions();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineAudioProcessor)
};

} // namespace fervaline

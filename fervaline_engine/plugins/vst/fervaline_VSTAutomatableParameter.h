#pragma once

#include "../../model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_VSTXML.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_engine
{

class VSTPlugin;
class PluginInstanceWrapper;

//==============================================================================
/**
    One automatable parameter of a hosted module, by its index in the module. Its id is its
    (suffixed) name, so automation refers to it by name. A structure file entry, when the
    module has one, gives it a group-qualified name, short names and discrete named states.

    Changes made in the module (its editor, a program) reach it through the instance's listener
    call, on any thread, and are pulled in once on the message thread.

    Made and owned by its VSTPlugin; the plug-in detaches it before its instance goes, after
    which every call answers as with no instance. parameterChanged may run on the audio thread
    (automation); everything else on the message thread.
*/
class VSTAutomatableParameter  : public AutomatableParameter,
                                 private juce::AudioProcessorListener,
                                 private juce::AsyncUpdater
{
public:
    /** Listens to the plug-in's instance when there is one. */
    VSTAutomatableParameter (const juce::String& name, VSTPlugin& owner, int paramIndex, const VSTXML* structure);
    ~VSTAutomatableParameter() override;

    const int paramIndex;

    /** The name to show instead of the module's own ("Voice 1 >> Filter >> Cutoff"); empty for
        the module's. */
    juce::String displayName;

    const VSTXML::Param* getStructureEntry() const noexcept     { return xmlParam; }

    /** Takes the module's current value as a live change, without sending it back: a VST3
        module would get it queued for its next block, after (and over) whatever changed it. */
    void takeModuleValue();

    /** Stops listening and forgets the plug-in and its structure file; the plug-in calls it
        before its instance goes. */
    void detachFromPlugin();

    //==============================================================================
    juce::String getParameterName() const override;

    /** The name when it fits; else the structure file's short names, the longest that fits
        (or the longest of all when none fits). */
    juce::String getParameterShortName (int maxLength) const override;
    juce::String getLabel() const override;
    juce::String getCurrentValueAsString() const override;
    juce::String valueToString (float value) const override;
    float stringToValue (const juce::String& text) const override;
    void beginParameterChangeGesture() override;
    void endParameterChangeGesture() override;

    bool isDiscrete() const override;
    int getNumberOfStates() const override;
    float getValueForState (int state) const override;
    int getStateForValue (float value) const override;
    bool hasLabels() const override;
    juce::String getLabelForValue (float value) const override;
    float snapToState (float value) const override;
    juce::StringArray getAllLabels() const override;

    /** Restarts the Edit's plug-in change timer for a live change, then tells the module. */
    void parameterChanged (float value, bool byAutomation) override;

private:
    //==============================================================================
    VSTPlugin* plugin;
    PluginInstanceWrapper* listenedTo = nullptr;
    const VSTXML::Param* xmlParam = nullptr;
    const VSTXML::ValueType* valueType = nullptr;
    bool takingModuleValue = false;

    PluginInstanceWrapper* getInstance() const;
    juce::AudioProcessorParameter* getLocalParameter() const;
    bool isSwitch() const;
    const VSTXML::Entry* findEntryFor (float value) const;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSTAutomatableParameter)
};

} // namespace fervaline_engine

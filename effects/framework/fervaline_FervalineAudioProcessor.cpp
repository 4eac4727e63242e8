/*
 * Passes each audio block from the host to the effect's own processing hook, and manages
 * parameters, programs and preset files around it. Parameters and stored values are matched by an
 * id made from the parameter's index, so the order of addParameter calls decides which value
 * belongs to which parameter. User presets exist as trees in the program list and as entries in a
 * table that pairs each tree with its file; saving, deleting and refreshing must keep the two in
 * step. The first refresh is queued by the constructor and runs later from the message loop, so
 * user presets land after the effect's factory programs.
 */
#include "fervaline_FervalineAudioProcessor.h"
#include "fervaline_ParameterBinding.h"
#include "fervaline_ParameterValueSource.h"
#include "fervaline_SuiteFolders.h"
#include "fervaline_SuiteIdentifiers.h"
#include "fervaline_SuiteServices.h"
#include "fervaline_PresetFiles.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <cmath>

namespace fervaline
{

namespace
{
    /** The file, its folder made when it can be: a folder that cannot be made leaves the settings
        unsaved and the effect on its defaults, without a word. */
    juce::File makeSettingsFile (const juce::String& effectName)
    {
        auto file = SuiteFolders::getSettingsFile (effectName);
        file.getParentDirectory().createDirectory();
        return file;
    }

    // This text is the key inside the saved settings file, so changing it would make schemes
    // already stored read as 0.
    const juce::Identifier colourSchemeKey ("colourScheme");
}

FervalineAudioProcessor::FervalineAudioProcessor (const ProcessorInfo& i)
    : FervalineAudioProcessor (i, busesFor (i))
{
}

FervalineAudioProcessor::FervalineAudioProcessor (const ProcessorInfo& i, const BusesProperties& buses)
    : ValueTreeAudioProcessor (i, buses),
      settings (makeSettingsFile (i.name), getSettingsOptions())
{
    // After the effect's constructor has finished: the user's presets join its programs.
    triggerAsyncUpdate();
}

FervalineAudioProcessor::~FervalineAudioProcessor()
{
    // A refresh may still be queued if the effect is destroyed soon after it was made; without
    // this the callback could reach an object that is already going away.
    cancelPendingUpdate();
}

juce::PropertiesFile::Options FervalineAudioProcessor::getSettingsOptions()
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.millisecondsBeforeSaving = 3000;
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.processLock = nullptr;
    return o;
}

juce::File FervalineAudioProcessor::getSettingsFile() const
{
    return makeSettingsFile (getProcessorInfo().name);
}

void FervalineAudioProcessor::setColourScheme (int scheme)
{
    settings.setValue (colourSchemeKey.toString(), scheme);
}

int FervalineAudioProcessor::getColourScheme() const
{
    return settings.getIntValue (colourSchemeKey.toString(), 0);
}

void FervalineAudioProcessor::handleAsyncUpdate()
{
    // The user's presets are read here, once the effect's own programs exist.
    refreshUserPresets();
}

//==============================================================================
void FervalineAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    prepareEffect ({ sampleRate, maximumExpectedSamplesPerBlock });
}

// Shows the effect a buffer whose channels beyond the inputs are silent, since a host may leave
// old data in them.
void FervalineAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numIns = getTotalNumInputChannels();
    const int numOuts = getTotalNumOutputChannels();

    // A buffer marked as cleared is silent already. With 1 input and 2 outputs the loop clears
    // channel 1 only; with 2 and 2 it does nothing. The smaller of the two counts keeps it inside
    // a buffer that has fewer channels than the buses.
    if (! buffer.hasBeenCleared())
        for (int c = numIns; c < juce::jmin (numOuts, buffer.getNumChannels()); ++c)
            buffer.clear (c, 0, buffer.getNumSamples());

    // The block refers to the host's buffer and MIDI rather than copying them, so an effect must
    // not keep it after the call.
    EffectBlock block { buffer, midi, numIns, numOuts, buffer.getNumChannels(), buffer.getNumSamples() };
    processEffectBlock (block);
}

//==============================================================================
juce::RangedAudioParameter* FervalineAudioProcessor::addParameter (const juce::String& name, const juce::String& label,
                                                                   float start, float end, float interval, float skew,
                                                                   float defaultValue,
                                                                   std::function<juce::String (float)> valueToText,
                                                                   std::function<float (const juce::String&)> textToValue)
{
    // The count is taken before the new parameter joins, so the first gets index 0, the second 1.
    // Taking it after creation would shift the ids and the two maps by one.
    const int index = getParameters().size();
    // Both flags are recorded before the functions are moved into the attributes, as a moved-from
    // function can no longer tell whether it was given.
    hasValueToTextByIndex[index] = valueToText != nullptr;
    hasTextToValueByIndex[index] = textToValue != nullptr;

    const juce::String id (getParameterIDText (index));

    auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes().withLabel (label);

    // The toolkit also passes a maximum text length, which the wrapper drops; the effect's
    // function alone decides how long the text gets.
    if (valueToText != nullptr)
        attributes = attributes.withStringFromValueFunction ([f = std::move (valueToText)] (float v, int) { return f (v); });

    if (textToValue != nullptr)
        attributes = attributes.withValueFromStringFunction (std::move (textToValue));

    return getParameterState().createAndAddParameter (
        std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (juce::ParameterID { id, 1 }, name,
                                                                          juce::NormalisableRange<float> (start, end, interval, skew),
                                                                          defaultValue, attributes));
}

bool FervalineAudioProcessor::hasValueToText (int index) const
{
    auto found = hasValueToTextByIndex.find (index);
    return found != hasValueToTextByIndex.end() && found->second;
}

bool FervalineAudioProcessor::hasTextToValue (int index) const
{
    auto found = hasTextToValueByIndex.find (index);
    return found != hasTextToValueByIndex.end() && found->second;
}

juce::ValueTree FervalineAudioProcessor::createProgramTree() const
{
    juce::ValueTree tree (SuiteIDs::PROGRAM);
    tree.setProperty (SuiteIDs::pluginID, getPluginID(), nullptr);
    return tree;
}

// Undoes the skew by hand, the reverse of ParameterBinding::toNormalised. For a range of 0 to 100
// with skew 0.5, a normalised default of 0.5 becomes exp (log (0.5) / 0.5) = 0.25, which gives 25.
juce::Array<float> FervalineAudioProcessor::getDefaultParameterValues() const
{
    juce::Array<float> values;
    auto& parameterList = getParameters();

    for (int i = 0; i < parameterList.size(); ++i)
    {
        auto n = parameterList[i]->getDefaultValue();
        ParameterBinding binding (getParameterState(),
                                  juce::String (getParameterIDText (i)));
        auto& range = binding.range;

        // A default at the very start of the range stays 0 and is kept away from the logarithm,
        // which has no finite value there.
        if (range.skew != 1.0f && n > 0.0f)
            n = std::exp (std::log (n) / range.skew);

        values.add (range.start + (range.end - range.start) * n);
    }

    return values;
}

// Values are matched to parameters purely by position: values[2] is stored under the id of
// parameter 2. Inserting a parameter in the middle therefore means reordering the values of every
// factory program.
void FervalineAudioProcessor::addProgram (const juce::String& name, int version, const juce::Array<float>& values)
{
    juce::ValueTree program (SuiteIDs::PROGRAM);
    program.setProperty (SuiteIDs::pluginID, getPluginID(), nullptr);
    program.setProperty (SuiteIDs::programVersion, version, nullptr);
    program.setProperty (SuiteIDs::name, name, nullptr);

    for (int i = 0; i < values.size(); ++i)
    {
        juce::ValueTree param (SuiteIDs::PARAM);
        param.setProperty (SuiteIDs::id, juce::String (getParameterIDText (i)), nullptr);
        param.setProperty (SuiteIDs::value, (double) values[i], nullptr);
        program.appendChild (param, nullptr);
    }

    getProgramList().appendChild (program, nullptr);
}

//==============================================================================
bool FervalineAudioProcessor::isUserProgram (int index) const
{
    // An index outside the list gives an invalid tree whose properties are empty, so the answer is
    // then false and callers need no range check of their own.
    return (bool) getProgramList().getChild (index)[SuiteIDs::userProgram];
}

juce::File FervalineAudioProcessor::getPresetsFolder() const
{
    auto folder = SuiteFolders::getPresetsFolder (getProcessorInfo().name);
    folder.createDirectory();
    return folder;
}

juce::File FervalineAudioProcessor::getPresetFile (int index) const
{
    auto program = getProgramList().getChild (index);

    // Trees are equal when they share the same underlying node, not when their contents match, so
    // two presets with identical values still find their own files.
    for (auto& [tree, file] : presetFiles)
        if (tree == program)
            return file;

    return {};
}

// Rebuilds the children from scratch, so parameters missing from an older preset are added and
// stale entries disappear. The stored numbers are plain values, not normalised ones, as in
// addProgram.
void FervalineAudioProcessor::fillWithCurrentValues (juce::ValueTree& program)
{
    program.removeAllChildren (nullptr);

    for (int i = 0; i < getParameters().size(); ++i)
    {
        const juce::String id (getParameterIDText (i));
        auto* value = getParameterState().getRawParameterValue (id);

        juce::ValueTree param (SuiteIDs::PARAM);
        param.setProperty (SuiteIDs::id, id, nullptr);
        param.setProperty (SuiteIDs::value, value != nullptr ? (double) value->load() : 0.0, nullptr);
        program.appendChild (param, nullptr);
    }
}

bool FervalineAudioProcessor::writeProgram (const juce::ValueTree& program, const juce::File& file)
{
    // An empty file stands for a missing presets folder and is turned into a failure here, so that
    // case is logged in the same way as a failed write.
    auto result = file == juce::File() ? juce::Result::fail ("there is no presets folder")
                                       : PresetFiles::write (file, program);

    if (result.failed())
        fervaline_engine::logError ("The preset \"" + program[SuiteIDs::name].toString() + "\" could not be saved to "
                                      + file.getFullPathName() + ": " + result.getErrorMessage());

    return result.wasOk();
}

void FervalineAudioProcessor::rememberFile (const juce::ValueTree& program, const juce::File& file)
{
    // Dropping an earlier entry first keeps one file per program; getPresetFile returns the first
    // match and would otherwise go on giving the old path.
    forgetFile (program);
    presetFiles.emplace_back (program, file);
}

void FervalineAudioProcessor::forgetFile (const juce::ValueTree& program)
{
    std::erase_if (presetFiles, [&] (auto& entry) { return entry.first == program; });
}

bool FervalineAudioProcessor::saveProgram (int index)
{
    // Only the user's presets have files of their own: a factory program saved under its name
    // could overwrite a preset the user gave that name.
    auto program = getProgramList().getChild (index);
    auto file = getPresetFile (index);

    if (! isUserProgram (index) || file == juce::File())
        return false;

    // The tree is updated before the write because the tree is what gets written.
    program.setProperty (SuiteIDs::programVersion, getProgramVersion(), nullptr);
    fillWithCurrentValues (program);
    return writeProgram (program, file);
}

// The seven characters dropped from the file name are its ".preset" ending, so the test looks at
// what is left of the name itself.
bool FervalineAudioProcessor::saveProgramAs (const juce::String& name)
{
    // A name of nothing but characters a file name cannot hold would make a hidden ".preset".
    if (name.trim().isEmpty() || PresetFiles::fileNameFor (name).dropLastCharacters (7).trim().isEmpty())
        return false;

    // Saving onto a preset of the same name replaces that one, in the list and on disk.
    for (int i = 0; i < getNumPrograms(); ++i)
    {
        if (isUserProgram (i) && getProgramName (i) == name)
        {
            if (! saveProgram (i))
                return false;

            setCurrentProgram (i);
            return true;
        }
    }

    // The new tree stays out of the list until its file has been written, so a failed save has
    // nothing to undo.
    juce::ValueTree program (SuiteIDs::PROGRAM);
    program.setProperty (SuiteIDs::userProgram, true, nullptr);
    program.setProperty (SuiteIDs::pluginID, getPluginID(), nullptr);
    program.setProperty (SuiteIDs::programVersion, getProgramVersion(), nullptr);
    program.setProperty (SuiteIDs::name, name, nullptr);
    fillWithCurrentValues (program);

    auto folder = getPresetsFolder();
    // When the folder could not be made, the empty file passes on to writeProgram, which logs the
    // failure and returns false.
    auto file = folder.isDirectory() ? PresetFiles::findFreeFile (folder, name) : juce::File();

    if (! writeProgram (program, file))
        return false;

    // The program must be in the list before it is made current, as its index is the last one only
    // after the append.
    getProgramList().appendChild (program, nullptr);
    rememberFile (program, file);
    setCurrentProgram (getNumPrograms() - 1);
    return true;
}

bool FervalineAudioProcessor::deleteProgram (int index)
{
    auto program = getProgramList().getChild (index);

    if (! isUserProgram (index))
        return false;

    auto file = getPresetFile (index);

    // A preset whose file has already vanished from disk skips the trash and is simply taken off
    // the list.
    if (file.existsAsFile() && ! SuiteServices::get().moveToTrash (file))
    {
        fervaline_engine::logError ("The preset file " + file.getFullPathName() + " could not be moved to the trash");
        return false;
    }

    // The local handle keeps the tree alive through both steps, so its table entry and its place
    // in the list can be dropped one after the other.
    forgetFile (program);
    getProgramList().removeChild (program, nullptr);
    return true;
}

void FervalineAudioProcessor::refreshUserPresets()
{
    auto& list = getProgramList();

    // Runs backwards because removal shifts the later children down: after child 3 goes, the old
    // child 4 takes its place, and that one has been visited already.
    for (int i = list.getNumChildren(); --i >= 0;)
    {
        auto program = list.getChild (i);

        if ((bool) program[SuiteIDs::userProgram])
        {
            forgetFile (program);
            list.removeChild (i, nullptr);
        }
    }

    auto folder = getPresetsFolder();

    for (auto& file : PresetFiles::findAll (folder))
    {
        juce::String error;
        auto program = PresetFiles::read (file, getPluginID(), error);

        // One unreadable file costs only itself; it is logged and the remaining presets still
        // load.
        if (! program.isValid())
        {
            fervaline_engine::logError ("The preset file " + file.getFullPathName() + " was left out: " + error);
            continue;
        }

        list.appendChild (program, nullptr);
        rememberFile (program, file);
    }
}

//==============================================================================
FervalineAudioProcessor::AttachedSlider FervalineAudioProcessor::createAttachedSlider (int index)
{
    if (! juce::isPositiveAndBelow (index, getParameters().size()))
        return {};

    const juce::String id (getParameterIDText (index));

    if (getParameterState().getParameter (id) == nullptr)
        return {};

    auto slider = std::make_unique<juce::Slider>();
    // The attachment gives the slider the parameter's range, so the skew is set after it.
    auto attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (getParameterState(), id, *slider);

    ParameterBinding binding (getParameterState(), id);
    slider->setSkewFactor (binding.range.skew);
    slider->setTextValueSuffix (binding.parameter->getLabel());

    // The attachment refers to the slider and must be destroyed first. The pair does so by itself,
    // since its second member goes before its first.
    return { std::move (slider), std::move (attachment) };
}

FervalineAudioProcessor::AttachedComboBox FervalineAudioProcessor::createAttachedComboBox (int index, const juce::StringArray& items)
{
    if (! juce::isPositiveAndBelow (index, getParameters().size()))
        return {};

    const juce::String id (getParameterIDText (index));

    if (getParameterState().getParameter (id) == nullptr)
        return {};

    auto box = std::make_unique<juce::ComboBox>();
    box->setWantsKeyboardFocus (false);
    // The items go in before the attachment is made, because the attachment at once selects the
    // entry for the current value. Ids start at 1, as 0 means no selection in a combo box.
    box->addItemList (items, 1);
    auto attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (getParameterState(), id, *box);

    return { std::move (box), std::move (attachment) };
}

juce::Value FervalineAudioProcessor::getParameterAsValue (int index)
{
    // The Value takes ownership of the source through its reference count, so nothing has to
    // delete it.
    return juce::Value (new ParameterValueSource (getParameterState(), juce::String (getParameterIDText (index))));
}

} // namespace fervaline

/*
 * Builds the property panel of a selected MasterVolumeHolder, and carries values between its rows
 * and the Edit. createPropertySet lays out rows under fixed string keys; setProperty and
 * getProperty match the same keys, so a key changed in one place must change in all of them.
 * Volume is in decibels in the panel but is stored as a fader position, and pan laws are stored as
 * one less than their place in the list of names. The normalise button runs a chain of its own:
 * menu, optional RMS target, analysis render, then a change to the volume or its automation curve.
 */
#include "MasterVolumeHolderSelectableClass.h"
#include "MasterVolumeHolder.h"
#include "ui/meters/BigHorizontalLevelMeterHolder.h"
#include "ui/ColourVariables.h"
#include "ui/propertypanels/AudioClipBaseSelectableClass.h"
#include "ui/propertypanels/LabeledPropertyComp.h"

#include <fervaline_engine/model/automation/fervaline_AutomationCurve.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_Renderer.h>
#include <fervaline_engine/model/export/fervaline_RendererContext.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

namespace fe = fervaline_engine;

namespace
{
    // Only the first selected object counts. An empty selection or an object of another type gives
    // null, on which all three panel methods give up early.
    MasterVolumeHolder* getHolder (const fe::SelectableList& selection)
    {
        return selection.isEmpty() ? nullptr : dynamic_cast<MasterVolumeHolder*> (selection.getFirst());
    }

    // About 0.741, the position at which gainOfPosition gives a gain of 1.
    const float zeroDbPosition = std::exp (-0.3f);

    /** The gain of a fader position (0 for position 0). */
    double gainOfPosition (double position)
    {
        // The position's natural logarithm gives decibels, 20 * ln (position) + 6, and a power of
        // ten turns those into gain. Position 1 is +6 dB, a gain of about 1.995. Positions of 0 or
        // less skip the logarithm, which has no finite value there.
        return position > 0.0 ? std::pow (10.0, (20.0 * std::log (position) + 6.0) / 20.0) : 0.0;
    }

    float positionOfGain (double gain)
    {
        // Inverse of gainOfPosition, so log10 and exp must stay paired this way round. A gain of
        // 0.5 is -6.02 dB, so the position is exp (-12.02 / 20), about 0.548.
        return gain > 0.0 ? (float) std::exp ((20.0 * std::log10 (gain) - 6.0) / 20.0) : 0.0f;
    }

    // A law's place in this list is its stored number plus one: law -1, which follows the default,
    // is entry 0, and law 0 is entry 1.
    juce::StringArray getPanLawNames()     { return fe::getPanLawChoices (true); }

    int getStoredPanLaw (fe::VolumeAndPanFilter& filter)
    {
        // A plug-in whose state has no pan law property counts as law 0, not as the default law
        // -1.
        return (int) filter.state.getProperty (fe::IDs::panLaw, 0);
    }

    void setStoredPanLaw (fe::VolumeAndPanFilter& filter, int law)
    {
        // Written through the plug-in's undo manager, so the change can be undone.
        filter.state.setProperty (fe::IDs::panLaw, law, filter.getUndoManager());
    }

    const PropertyId masterLevelsHeading ("Master Levels"), masterFadesHeading ("Master Fade In/Out");

    // The row's key stays a fixed English word for the lookups while the user sees the translated
    // label. Rows of another type are left as they are.
    void labelRow (PropertyComp* row, const juce::String& label)
    {
        if (auto* labelled = dynamic_cast<LabeledPropertyComp*> (row))
            labelled->setLabelText (label);
    }

    // The order matters: a key's place plus one is the curve type stored in the Edit, so "fic",
    // third in its list, stands for type 3.
    const char* const fadeInCurveIds[]  = { "fil", "fiv", "fic", "fis" };
    const char* const fadeOutCurveIds[] = { "fol", "fov", "foc", "fos" };

    /** 1..4 for a curve-type key of that list, else 0. */
    int curveTypeOf (const PropertyId& id, const char* const (&ids)[4])
    {
        for (int i = 0; i < 4; ++i)
            if (id == PropertyId (ids[i]))
                return i + 1;

        // 0 means the key is not in the list, which lets the callers test the result directly in
        // an if.
        return 0;
    }
}

void MasterVolumeHolderSelectableClass::registerWith (fe::SelectableClass::Registrations& registrations)
{
    registrations.add<MasterVolumeHolderSelectableClass, MasterVolumeHolder>();
}

//==============================================================================
PropertyCompSet MasterVolumeHolderSelectableClass::createPropertySet (const fe::SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto* holder = getHolder (selection);

    if (holder == nullptr)
        return set;

    auto& edit = holder->getEdit();
    const auto headingColour = contrastingTextColour (containerBackground, 1.0f);

    set.addTextProperty (masterLevelsHeading, {}, 0, 0, 10, 1, 0.0f, headingColour, -1.0f);
    labelRow (set.addNumberProperty ("Volume", {}, 0, 1, 18, 1, true, false, 0.3f, false, nullptr, true, nullptr, 0, &edit,
                                     -96.0, 6.0, 0.01, 4.0),
              TRANS ("Master volume"));
    set.addButton ("Reset Volume to 0 dB", TRANS ("Reset the volume to 0 dB"), 3, 18, 1, 5, 1);
    labelRow (set.addNumberProperty ("Pan", {}, 0, 2, 18, 1, true, false, 0.3f, false, nullptr, true, nullptr, 0, &edit,
                                     -1.0, 1.0, 0.005, 1.0),
              TRANS ("Master pan"));
    set.addButton ("Centre Panning", TRANS ("Centres the panning"), 3, 18, 2, 5, 1);
    set.addChoiceProperty ("Pan Law", getPanLawNames(), TRANS ("Change the pan law"), 0, 3, 9, 1, nullptr);

    // The default law's number becomes a list index by adding one, so that the button's tooltip
    // can name the law.
    const auto defaultLaw = getPanLawNames()[fe::getDefaultPanLaw() + 1];
    set.addButton ("Set All to the Default Pan Law",
                   TRANS ("Set all of the Edit's volume & pan plugins to the default pan law") + " (" + defaultLaw + ")",
                   2, 9, 3, 9, 1);
    set.addButtonProperty ("Apply to MIDI Velocities", TRANS ("Whether to apply the volume change to the velocity of MIDI notes"),
                           0, 4, 9, 1, nullptr, 0.0f);
    set.addButton ("Find Normalised Level<p>", TRANS ("Sets the master level by analysing the Edit's levels") + "$autosetmasterlevel",
                   3, 0, 5, 9, 1);
    // The measurer belongs to the playback context, so without a context the panel is built
    // without the big meter.
    if (auto* context = edit.getTransport().getCurrentPlaybackContext())
        set.addComponent (new BigHorizontalLevelMeterHolder (new HorizontalLevelMeterComp (context->getLevelMeasurer(),
                                                                                           TRANS ("Master output levels") + "$biglevelmeter",
                                                                                           true, true),
                                                             true),
                          0, 6, 32, 2);

    set.addTextProperty (masterFadesHeading, {}, 24, 0, 8, 1, 0.0f, headingColour, -1.0f);
    // The fade rows are shared with the audio clip panel; their values are handled below under
    // "Fade In", "Fade Out" and the curve keys.
    AudioClipBaseSelectableClass::addFadeRows (set, selection, &edit, 24, 1);
    return set;
}

void MasterVolumeHolderSelectableClass::setProperty (const SetPropertyRequest& request)
{
    auto* holder = getHolder (request.selection);

    if (holder == nullptr)
        return;

    auto& edit = holder->getEdit();
    auto* filter = edit.getMasterVolumeFilter();

    // Without the master plug-in nothing is changed, not even the fades, which are stored in the
    // Edit itself.
    if (filter == nullptr)
        return;

    const auto& id = request.id;
    const auto& value = request.value;

    // The volume arrives in decibels and is stored as a fader position, so an entry of 0 becomes
    // about 0.741. Pan is stored as it arrives.
    if (id == PropertyId ("Volume"))
        filter->getVolumeParameter()->applyNewValue (fe::decibelsToFaderPosition ((float) value), false);
    else if (id == PropertyId ("Reset Volume to 0 dB"))
        filter->getVolumeParameter()->applyNewValue (zeroDbPosition, false);
    else if (id == PropertyId ("Pan"))
        filter->getPanParameter()->applyNewValue ((float) value, false);
    else if (id == PropertyId ("Centre Panning"))
        filter->getPanParameter()->applyNewValue (0.0f, false);
    else if (id == PropertyId ("Apply to MIDI Velocities"))
        filter->setBoolOption ((bool) value);
    else if (id == PropertyId ("Find Normalised Level<p>"))
        runNormaliseTool (edit, request.context.viewState != nullptr ? *request.context.viewState : edit.getViewState());
    else if (id == PropertyId ("Pan Law"))
        setStoredPanLaw (*filter, getPanLawNames().indexOf (value.toString()) - 1);
    else if (id == PropertyId ("Set All to the Default Pan Law"))
    {
        // Goes through the Edit's volume plug-ins, not just the master's, and writes only to those
        // with another law, so the rest get no needless change in the undo history.
        for (auto* f : edit.getAllFilters (true))
            if (auto* volume = dynamic_cast<fe::VolumeAndPanFilter*> (f))
                if (getStoredPanLaw (*volume) != -1)
                    setStoredPanLaw (*volume, -1);
    }
    else if (id == PropertyId ("Fade In"))
        edit.masterFadeIn = (double) value;
    else if (id == PropertyId ("Fade Out"))
        edit.masterFadeOut = (double) value;
    else if (auto in = curveTypeOf (id, fadeInCurveIds))
        edit.masterFadeInType = in;
    else if (auto out = curveTypeOf (id, fadeOutCurveIds))
        edit.masterFadeOutType = out;
    else
        return;

    // Reached only when a key was recognised; an unknown one has returned above.
    edit.startUndoTransactionTimer();
}

juce::var MasterVolumeHolderSelectableClass::getProperty (const GetPropertyRequest& request)
{
    auto* holder = getHolder (request.selection);

    if (holder == nullptr)
        return {};

    auto& edit = holder->getEdit();
    auto* filter = edit.getMasterVolumeFilter();

    if (filter == nullptr)
        return {};

    const auto& id = request.id;

    // A heading has no stored value and shows its own text.
    if (id == masterLevelsHeading || id == masterFadesHeading)
        return id.getDisplayText();

    // Converts the stored position back to decibels, the opposite of what setProperty does.
    if (id == PropertyId ("Volume"))
        return makeDecibelValueVar (2, fe::faderPositionToDecibels (filter->getVolumeParameter()->getCurrentValue()), -100.0f);

    if (id == PropertyId ("Pan"))
    {
        const auto pan = filter->getPanParameter()->getCurrentValue();
        return makeQuotedTextAndValueVar (fe::getPanString (pan), pan);
    }

    // The stored law plus one picks the name, so -1 shows entry 0.
    if (id == PropertyId ("Pan Law"))
        return getPanLawNames()[getStoredPanLaw (*filter) + 1];

    if (id == PropertyId ("Apply to MIDI Velocities"))
        return filter->isAppliedToMidi();

    if (id == PropertyId ("Fade In"))
        return edit.masterFadeIn.get();

    if (id == PropertyId ("Fade Out"))
        return edit.masterFadeOut.get();

    // Each curve key is a yes/no value: with fade-in type 2 stored, "fiv" reads true and the other
    // three fade-in keys read false.
    if (auto in = curveTypeOf (id, fadeInCurveIds))
        return edit.masterFadeInType.get() == in;

    if (auto out = curveTypeOf (id, fadeOutCurveIds))
        return edit.masterFadeOutType.get() == out;

    // The push buttons end up here, as they have no value to show.
    return {};
}

//==============================================================================
fe::MenuModel MasterVolumeHolderSelectableClass::createNormaliseMenu (double markedRegionLength)
{
    const bool regionUsable = markedRegionLength > 0.01;

    fe::MenuModel m;
    m.addItem (peakOfEdit, TRANS ("Based on the max level of the whole edit"));
    m.addItem (rmsOfEdit, TRANS ("Based on the average RMS level of the whole edit"));
    m.addItem (peakOfMarkedRegion, TRANS ("Based on the max level of the marked region"), regionUsable);
    m.addItem (rmsOfMarkedRegion, TRANS ("Based on the average RMS level of the marked region"), regionUsable);
    return m;
}

std::optional<float> MasterVolumeHolderSelectableClass::parseRmsTarget (const juce::String& text)
{
    // Dropping the other characters lets the user type a unit: "-12 dB" is read as -12. The limits
    // themselves, -50 and 12, are accepted.
    const auto target = text.retainCharacters ("0123456789-.").getFloatValue();

    if (target > 12.0f || target < -50.0f)
    {
        fe::ApplicationServices::get().showMessageBox (fe::ApplicationServices::BoxType::warning, TRANS ("Error"),
                                                       TRANS ("This value was out-of-range. Please use a level between -50 and +12"));
        return std::nullopt;
    }

    return target;
}

bool MasterVolumeHolderSelectableClass::applyNormalisation (fe::Edit& edit, float level, float targetDb)
{
    // The render reports its starting peak for silence: a level that low is no level at all.
    if (level <= fe::Renderer::RenderTask::RendererContext::initialPeak)
        return false;

    auto* filter = edit.getMasterVolumeFilter();

    if (filter == nullptr)
        return false;

    auto& parameter = *filter->getVolumeParameter();
    auto& curve = parameter.getCurve();
    // The gain change that takes the measured level to the target. A level of 0.5 with a target of
    // 0 dB gives 1 / 0.5 = 2.
    const auto factor = std::pow (10.0, targetDb / 20.0) / level;

    edit.startUndoTransactionTimer();

    // Two or more points count as automation. With one point or none, the volume is treated as a
    // single fixed value.
    if (curve.getNumPoints() > 1)
    {
        // Each point keeps its time and is scaled as gain, because positions follow a logarithmic
        // law and cannot be multiplied directly. With a factor of 0.5, a point at 0.741 (gain 1)
        // moves to about 0.548.
        for (int i = curve.getNumPoints(); --i >= 0;)
            curve.movePoint (i, false, curve.getPointTime (i),
                             positionOfGain (factor * gainOfPosition (curve.getPointValue (i))));
    }
    else
    {
        // The 0.995 leaves a little room below the target. From a gain of 1, a factor of 2 gives
        // 1.99, while a factor of 4 would give 3.98 and is held at 2.
        const auto gain = juce::jlimit (0.0, 2.0, 0.995 * gainOfPosition (parameter.getCurrentValue()) * factor);
        // Removes a lone point, if there is one, so that it does not stay in the curve beside the
        // new value.
        curve.clear();
        parameter.applyNewValue (positionOfGain (gain), false);
    }

    edit.startUndoTransactionTimer();
    return true;
}

void MasterVolumeHolderSelectableClass::runNormaliseTool (fe::Edit& edit, fe::EditViewState& viewState)
{
    auto& services = fe::ApplicationServices::get();
    // The markers may be in either order: between() sorts them, so the length is never negative.
    const auto marked = juce::Range<double>::between ((double) viewState.markIn.get(), (double) viewState.markOut.get());
    const auto choice = services.runMenu (createNormaliseMenu (marked.getLength()));

    // 0 means the menu was closed without a choice.
    if (choice == 0)
        return;

    // The ids are read as flags: rmsOfMarkedRegion is 6, so it passes both this test and the one
    // for the marked region below.
    const bool useRms = (choice & 4) != 0;
    // The peak choices keep this target of 0 dB, which is full scale.
    float target = 0.0f;

    if (useRms)
    {
        // Offered as the initial text, and then holds what the user entered.
        juce::String text ("-12 dB");

        if (! services.showTextEntryBox (TRANS ("Calculate Levels"),
                                         TRANS ("Enter the level in decibels to which this edit's RMS should be normalised"),
                                         "rms", text))
            return;

        auto parsed = parseRmsTarget (text);

        if (! parsed)
            return;

        target = *parsed;
    }

    const auto range = (choice & 2) != 0 ? marked : juce::Range<double> (0.0, edit.getLength());

    juce::BigInteger allTracks;
    // One bit per track, so three tracks set bits 0 to 2 and the analysis includes them all.
    allTracks.setRange (0, collectAllTracks (edit).size(), true);

    auto* devices = fe::DeviceManager::getInstanceWithoutCreating();
    // Works without an audio device manager, in which case 16 is used as the block size.
    const auto blockSize = devices != nullptr ? devices->getBlockSize() : 16;

    // The level is measured before anything is changed. applyNormalisation then multiplies the
    // present gain by the correction instead of replacing it.
    const auto level = fe::Renderer::getMagnitude (TRANS ("Analysing edit") + "...", edit, range, allTracks, useRms, blockSize);
    applyNormalisation (edit, level, target);
}

/*
 * Plays a shared rack type inside a plug-in chain, turning stored levels and pin choices into the
 * arguments of the type's process call. The constructor finds the type by its hexadecimal id,
 * binds the cached values to the state, then attaches the parameters to them. Initialising
 * registers the instance with the type, sizes the dry delay line and records the starting gains;
 * each block then passes the previous and the current gains and keeps the current ones for the
 * next. Pin choices are stored as pin numbers, with -1 for none, because 0 is the MIDI pin.
 */
#include "fervaline_RackFilter.h"
#include "../fervaline_AudioFilterList.h"
#include "../fervaline_FilterManager.h"
#include "../fervaline_RackFilterTypeList.h"
#include "../../model/clips/fervaline_Clip.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tracks/fervaline_Track.h"
#include "../../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

namespace
{
    // Ten to the power of db / 20: 0 dB gives 1, -6 dB about 0.5. The trims' lowest value, -100
    // dB, gives 0.00001 and not exact silence.
    float dbToGain (float db) noexcept      { return std::pow (10.0f, db * 0.05f); }

    /** Shows a linear level in decibels and reads a decibel text back. */
    struct RackWetDryAutomatableParam  : public AutomatableParameter
    {
        using AutomatableParameter::AutomatableParameter;

        juce::String valueToString (float x) const override
        {
            // A level of zero or less has no logarithm, so it is shown as the -100 dB floor, which
            // toString prints as minus infinity. A level of 0.5 shows as -6.0 dB.
            const float db = x > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (x)) : -100.0f;
            return juce::Decibels::toString (db, 1, -100.0f);
        }

        float stringToValue (const juce::String& text) const override
        {
            const float db = parseDecibelString (text);
            // Anything at or below the floor becomes exactly 0, so that a level shown as minus
            // infinity reads back as true silence.
            return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
        }
    };

    /** A right trim, offered for automation only while it does not follow the left one. */
    struct RackLinkedTrimParameter  : public AutomatableParameter
    {
        // The link flag comes as a pointer to member, so one class serves both the input and the
        // output trim.
        RackLinkedTrimParameter (const juce::String& paramID, const juce::String& paramName, RackFilter& r,
                                 bool RackFilter::* linkFlag)
            : AutomatableParameter (paramID, paramName, r, { -100.0f, 12.0f }), rack (r), link (linkFlag)
        {
        }

        // Read from the rack at each call, so the answer follows the flag without the parameter
        // being told of a change.
        bool isParameterOfferedInMenus() const override     { return ! (rack.*link); }

        RackFilter& rack;
        bool RackFilter::* link;
    };

    // The linked trims spell out this same range in their constructor; the two must stay equal, or
    // the left and right trims would have different limits.
    const juce::Range<float> trimRange { -100.0f, 12.0f };
}

//==============================================================================
RackFilter::RackFilter (const FilterCreationInfo& info)
    : AudioFilter (info),
      rackTypeID (state[IDs::rackType].toString().getHexValue32()),
      type (edit.getRackList().getRackTypeForID (rackTypeID))
{
    auto* um = &edit.getUndoManager();

    auto addParam = [this] (AutomatableParameter* p)
    {
        // A counted pointer takes hold of the new parameter before it is passed on.
        AutomatableParameter::Ptr ptr (p);
        addAutomatableParameter (ptr);
        return ptr;
    };

    dryGain = addParam (new RackWetDryAutomatableParam ("dry level", TRANS ("Dry level"), *this, { 0.0f, 1.0f }));
    wetGain = addParam (new RackWetDryAutomatableParam ("wet level", TRANS ("Wet level"), *this, { 0.0f, 1.0f }));
    leftInputGain = createParameter ("left input level", TRANS ("Left input level"), trimRange);
    rightInputGain = addParam (new RackLinkedTrimParameter ("right input level", TRANS ("Right input level"), *this, &RackFilter::linkInputs));
    leftOutputGain = createParameter ("left output level", TRANS ("Left output level"), trimRange);
    rightOutputGain = addParam (new RackLinkedTrimParameter ("right output level", TRANS ("Right output level"), *this, &RackFilter::linkOutputs));

    // The trims hold decibels already, so their text needs no logarithm, unlike the linear wet and
    // dry levels.
    for (auto& p : { leftInputGain, leftOutputGain })
    {
        p->valueToStringFunction = [] (float db) { return juce::Decibels::toString (db, 1, -100.0f); };
        p->stringToValueFunction = [] (const juce::String& t) { return parseDecibelString (t); };
    }

    for (auto& p : { rightInputGain, rightOutputGain })
    {
        p->valueToStringFunction = [] (float db) { return juce::Decibels::toString (db, 1, -100.0f); };
        p->stringToValueFunction = [] (const juce::String& t) { return parseDecibelString (t); };
    }

    // By default only the rack is heard (dry 0, wet 1), and left and right use pins 1 and 2, the
    // first two audio pins after the MIDI pin 0.
    dryValue.referTo (state, IDs::dry, um, 0.0f);
    wetValue.referTo (state, IDs::wet, um, 1.0f);
    leftInDb.referTo (state, IDs::leftInDb, um, 0.0f);
    rightInDb.referTo (state, IDs::rightInDb, um, 0.0f);
    leftOutDb.referTo (state, IDs::leftOutDb, um, 0.0f);
    rightOutDb.referTo (state, IDs::rightOutDb, um, 0.0f);
    leftTo.referTo (state, IDs::leftTo, um, 1);
    rightTo.referTo (state, IDs::rightTo, um, 2);
    leftFrom.referTo (state, IDs::leftFrom, um, 1);
    rightFrom.referTo (state, IDs::rightFrom, um, 2);

    // Attached only now that the cached values refer to the state; the parameters work on those
    // values from here on.
    dryGain->attachToCurrentValue (dryValue);
    wetGain->attachToCurrentValue (wetValue);
    leftInputGain->attachToCurrentValue (leftInDb);
    rightInputGain->attachToCurrentValue (rightInDb);
    leftOutputGain->attachToCurrentValue (leftOutDb);
    rightOutputGain->attachToCurrentValue (rightOutDb);
}

RackFilter::~RackFilter()
{
    // Before the saved values go: someone may still hold a parameter.
    deleteAutomatableParameters();
}

juce::ValueTree RackFilter::createStateFor (RackFilterType* rack)
{
    juce::ValueTree v (IDs::FILTER);
    v.setProperty (IDs::type, getPluginName(), nullptr);

    // Written as the constructor reads it, in hexadecimal: id 255 becomes "ff". With no rack the
    // property is left out, and an instance made from the node finds id 0.
    if (rack != nullptr)
        v.setProperty (IDs::rackType, juce::String::toHexString (rack->rackID), nullptr);

    return v;
}

//==============================================================================
juce::String RackFilter::getName() const
{
    return type != nullptr ? type->name.get() : TRANS ("Rack type missing!");
}

juce::String RackFilter::getHelpTextKey() const
{
    return getName() + " (" + (FilterManager::openPluginWindowsOnDoubleClick() ? TRANS ("Double-click to edit the rack")
                                                                              : TRANS ("Click to edit the rack")) + ")";
}

// Turns the trims into linear gains, with the wet level folded into both output gains. With the
// left output at -6 dB and wet at 0.5, leftOut is about 0.25. A linked right output copies that
// product as it stands; multiplying by wet again would apply it twice.
RackFilter::Gains RackFilter::getCurrentGains() const
{
    const float leftIn = dbToGain (leftInputGain->getCurrentValue());
    const float wet = wetGain->getCurrentValue();
    const float leftOut = dbToGain (leftOutputGain->getCurrentValue()) * wet;

    return { leftIn,
             linkInputs ? leftIn : dbToGain (rightInputGain->getCurrentValue()),
             leftOut,
             linkOutputs ? leftOut : dbToGain (rightOutputGain->getCurrentValue()) * wet,
             dryGain->getCurrentValue() };
}

void RackFilter::initialiseFilter (const NodePrepareInfo& info)
{
    // Registered before reinitialiseFilter asks the type for its latency and initialises its
    // plug-ins; deinitialiseFilter is the counterpart.
    if (type != nullptr)
        type->registerInstance (this, info);

    reinitialiseFilter (info);
}

// Fits the dry delay to the rack's latency at this moment; a later change of latency reaches the
// delay line only through another call.
void RackFilter::reinitialiseFilter (const NodePrepareInfo& info)
{
    const double latency = getLatencySeconds();

    if (latency > 0.0)
    {
        // A latency of 0.01 s at 44100 Hz gives 441 samples. One that rounds to 0 still gets a
        // line of one sample, but applyToBuffer then passes no line at all.
        latencySamples = juce::roundToInt (latency * getSampleRate());
        delayLine.setSize (2, juce::jmax (1, latencySamples));
    }
    else
    {
        latencySamples = 0;
        delayLine.setSize (1, 64);
    }

    // setSize does not promise silent contents, and without this the delayed dry signal could
    // begin with old samples.
    delayLine.clear();
    delayPosition = 0;

    // The last gains start at the current ones, so the first block begins and ends at the same
    // gain instead of starting from the members' initial 0.
    auto g = getCurrentGains();
    lastLeftInGain = g.leftIn;
    lastRightInGain = g.rightIn;
    lastLeftOutGain = g.leftOut;
    lastRightOutGain = g.rightOut;

    if (type != nullptr)
        type->initialiseFilters (info);
}

void RackFilter::deinitialiseFilter()
{
    if (type != nullptr)
        type->deregisterInstance (this);
}

void RackFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (type == nullptr)
        return;

    // Read once, so that the gains process ends on are exactly those stored below as the next
    // block's start, even if a parameter moves meanwhile.
    auto g = getCurrentGains();

    type->process (rc, leftTo.get(), lastLeftInGain, g.leftIn,
                   rightTo.get(), lastRightInGain, g.rightIn,
                   leftFrom.get(), lastLeftOutGain, g.leftOut,
                   rightFrom.get(), lastRightOutGain, g.rightOut,
                   g.dry, latencySamples > 0 ? &delayLine : nullptr, &delayPosition);

    lastLeftInGain = g.leftIn;
    lastRightInGain = g.rightIn;
    lastLeftOutGain = g.leftOut;
    lastRightOutGain = g.rightOut;
}

void RackFilter::prepareForNextBlock (const NodeRenderContext& rc)
{
    // Offline no playback context starts the rack's block.
    if (type != nullptr && rc.isRendering)
        type->renderPending = true;
}

double RackFilter::getLatencySeconds() const
{
    if (type == nullptr)
        return 0.0;

    return type->getLatencySeconds (getBlockSize(), getSampleRate());
}

// The instance's own parameters move first, then those of the plug-ins inside the type, which
// other instances share.
void RackFilter::updateParametersAtTime (double editTime)
{
    AudioFilter::updateParametersAtTime (editTime);

    if (type != nullptr)
        type->updateFilterParametersAtTime (editTime);
}

//==============================================================================
juce::StringArray RackFilter::getPinChoices (const juce::StringArray& names, bool withNumbers) const
{
    if (type == nullptr)
        return {};

    juce::StringArray choices { TRANS ("<none>") };

    for (int pin = 1; pin < names.size(); ++pin)
        choices.add (withNumbers ? juce::String (pin) + ". " + names[pin] : names[pin]);

    return choices;
}

juce::StringArray RackFilter::getInputPinChoices (bool withNumbers) const
{
    return type != nullptr ? getPinChoices (type->getInputNames(), withNumbers) : juce::StringArray();
}

juce::StringArray RackFilter::getOutputPinChoices (bool withNumbers) const
{
    return type != nullptr ? getPinChoices (type->getOutputNames(), withNumbers) : juce::StringArray();
}

static juce::String pinNameFor (RackFilterType* type, int pin, bool input)
{
    if (type != nullptr && pin >= 0)
    {
        auto n = (input ? type->getInputNames() : type->getOutputNames())[pin];

        if (n.isNotEmpty())
            return juce::String (pin) + ". " + n;
    }

    return TRANS ("<none>");
}

juce::String RackFilter::getInputPinName (bool right) const    { return pinNameFor (type.get(), right ? rightTo.get() : leftTo.get(), true); }
juce::String RackFilter::getOutputPinName (bool right) const   { return pinNameFor (type.get(), right ? rightFrom.get() : leftFrom.get(), false); }

void RackFilter::setInputPinChoice (int channel, const juce::String& choice)
{
    auto index = getInputPinChoices (false).indexOf (choice);

    if (index < 0 || (channel != 0 && channel != 1))
        return;

    (channel == 0 ? leftTo : rightTo) = index == 0 ? -1 : index;
}

void RackFilter::setOutputPinChoice (int channel, const juce::String& choice)
{
    // Works as for the inputs, but sets which rack output pin comes back on the channel.
    auto index = getOutputPinChoices (false).indexOf (choice);

    if (index < 0 || (channel != 0 && channel != 1))
        return;

    (channel == 0 ? leftFrom : rightFrom) = index == 0 ? -1 : index;
}

// While linkInputs is set a right level is stored but not heard, since getCurrentGains uses the
// left one in its place.
void RackFilter::setInputLevel (float decibels, bool right)
{
    (right ? rightInputGain : leftInputGain)->applyNewValue (decibels, false);
}

void RackFilter::setOutputLevel (float decibels, bool right)
{
    (right ? rightOutputGain : leftOutputGain)->applyNewValue (decibels, false);
}

//==============================================================================
void RackFilter::replaceWithPlugins (SelectionManager* selectionToUpdate)
{
    if (type == nullptr)
        return;

    edit.startUndoTransactionTimer();

    struct Placed
    {
        AudioFilter::Ptr filter;
        float x;
    };

    // Both calls below go through the type's one plug-in list, so index i means the same plug-in
    // in each.
    std::vector<Placed> placed;
    auto filters = type->getFilters();

    for (int i = 0; i < filters.size(); ++i)
        placed.push_back ({ filters.getUnchecked (i), type->getFilterPosition (i).x });

    // A stable sort keeps plug-ins at the same x in the order of the rack's list.
    std::stable_sort (placed.begin(), placed.end(), [] (const Placed& a, const Placed& b) { return a.x < b.x; });

    // The chain that holds this instance is looked for in the clip first, then the track, then the
    // master list, which is recognised by its state being the parent.
    AudioFilterList* list = nullptr;

    if (auto* clip = getOwnerClip())
        list = clip->getPluginList();

    if (list == nullptr)
        if (auto* t = edit.findTrackFor (this))
            list = &t->getPluginList();

    if (list == nullptr && state.getParent() == edit.getMasterPluginList().getState())
        list = &edit.getMasterPluginList();

    if (list == nullptr)
    {
        ApplicationServices::get().showBubbleMessage (TRANS ("Unable to replace rack with plugins"));
        return;
    }

    // Without room for all of them the rack stays: the ones that did not fit would be lost.
    if (list->getFilters().size() - 1 + (int) placed.size() > list->getMaximumNumFilters())
    {
        // The rack's own slot was counted out: 4 plug-ins in the chain and 3 in the rack need room
        // for 6.
        ApplicationServices::get().showBubbleMessage (TRANS ("Unable to replace rack with plugins"));
        return;
    }

    const int index = list->getFilters().indexOf (this);

    // Going backwards with a fixed index restores the order: for a, b, c the first insert places
    // c, then b pushes c to the right, then a pushes both. The leftmost comes last and so ends up
    // selected.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
    {
        // Brings the node up to date before it is copied. The originals stay in the shared type,
        // so each copy needs an id of its own.
        it->filter->flushStateToValueTree();
        auto copy = it->filter->state.createCopy();
        copy.setProperty (IDs::id, ProjectItemID::createNewID (0).toString(), nullptr);

        if (auto f = list->insertFilter (copy, index))
            if (selectionToUpdate != nullptr)
                selectionToUpdate->selectOnly (f.get());
    }

    // Comes last, because the index used for the inserts was this instance's own place in the
    // chain.
    removeFromParent();
}

} // namespace fervaline_engine

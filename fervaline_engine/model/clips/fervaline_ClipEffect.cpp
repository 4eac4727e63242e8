/*
 * Provides what all offline effects of an audio clip share: the mapping between types, stored
 * names, menu items and classes, and the choice of the files an effect reads and writes. The order
 * of the sibling nodes is the order of the chain, so an effect reads the file of the one before it
 * and the first reads the clip's source. An effect's file name contains a hash built from the
 * effects up to and including it, and is kept until invalidateDestination drops it. Neighbouring
 * effects are looked up through the owning ClipEffects, which is also told of changes to the
 * nodes.
 */
#include "fervaline_ClipEffect.h"
#include "fervaline_ClipEffects.h"
#include "fervaline_AudioClipBase.h"
#include "fervaline_LevelClipEffects.h"
#include "fervaline_SampleClipEffects.h"
#include "fervaline_FilterEffect.h"
#include "fervaline_WarpTimeEffect.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_engine
{

namespace
{
    struct TypeEntry
    {
        ClipEffect::EffectType type;
        const char* name;
        const char* displayName;
    };

    // Lookups compare the type or the name, so the order of the rows is free. The middle column is
    // what nodes store: renaming an entry would make existing nodes read as none. The last column
    // is the key passed to TRANS.
    constexpr TypeEntry typeTable[] =
    {
        { ClipEffect::EffectType::volume,         "volume",         "Volume" },
        { ClipEffect::EffectType::fadeInOut,      "fadeInOut",      "Fade In/Out" },
        { ClipEffect::EffectType::tapeStartStop,  "tapeStartStop",  "Tape Stop/Start" },
        { ClipEffect::EffectType::stepVolume,     "stepVolume",     "Step Volume" },
        { ClipEffect::EffectType::pitchShift,     "pitchShift",     "Pitch Shift" },
        { ClipEffect::EffectType::warpTime,       "warpTime",       "Warp Time" },
        { ClipEffect::EffectType::normalise,      "normalise",      "Normalise" },
        { ClipEffect::EffectType::makeMono,       "makeMono",       "Mono" },
        { ClipEffect::EffectType::reverse,        "reverse",        "Reverse" },
        { ClipEffect::EffectType::invert,         "invert",         "Phase Invert" },
        { ClipEffect::EffectType::filter,         "filter",         "Plugin" }
    };

    // Also serves as the test for a valid type, since none and numbers outside the enum have no
    // row.
    const TypeEntry* findEntry (ClipEffect::EffectType t)
    {
        for (auto& e : typeTable)
            if (e.type == t)
                return &e;

        return nullptr;
    }

    // The effect hashes wrap: unsigned arithmetic keeps the overflow defined.
    juce::int64 wrappingMultiply (juce::int64 a, juce::int64 b) noexcept
    {
        return (juce::int64) ((juce::uint64) a * (juce::uint64) b);
    }
}

//==============================================================================
ClipEffect::ClipEffectRenderJob::ClipEffectRenderJob (const AudioFile& dest, const AudioFile& src)
    : destination (dest), source (src)
{
}

//==============================================================================
ClipEffect::ClipEffect (const juce::ValueTree& v, ClipEffects& owner)
    : edit (owner.clip.edit), state (v), clipEffects (owner)
{
    // The copy in state shares its node with the tree passed in, so edits made through other
    // copies arrive here too. JUCE ties a listener to the ValueTree object it was added to, so the
    // destructor has to remove it from this same member.
    state.addListener (this);
}

ClipEffect::~ClipEffect()
{
    state.removeListener (this);
}

// The cached file name is not touched here; it stays until invalidateDestination is called.
void ClipEffect::valueTreeChanged()
{
    clipEffects.effectChanged();
}

juce::int64 ClipEffect::getIndividualHash()
{
    return hashValueTree (0, state);
}

//==============================================================================
juce::ValueTree ClipEffect::create (EffectType t)
{
    juce::ValueTree v (IDs::EFFECT);
    v.setProperty (IDs::type, typeToName (t), nullptr);
    return v;
}

// The switch works on the stored name, so a missing or unknown type yields null and callers have
// to allow for a node without an effect.
std::unique_ptr<ClipEffect> ClipEffect::createEffect (const juce::ValueTree& v, ClipEffects& owner)
{
    switch (typeFromName (v[IDs::type].toString()))
    {
        case EffectType::volume:        return std::make_unique<VolumeEffect> (v, owner);
        // Both types use one class; the node passed to it still carries the type that tells them
        // apart.
        case EffectType::fadeInOut:
        case EffectType::tapeStartStop: return std::make_unique<FadeInOutEffect> (v, owner);
        case EffectType::stepVolume:    return std::make_unique<StepVolumeEffect> (v, owner);
        case EffectType::pitchShift:    return std::make_unique<PitchShiftEffect> (v, owner);
        case EffectType::normalise:     return std::make_unique<NormaliseEffect> (v, owner);
        case EffectType::makeMono:      return std::make_unique<MakeMonoEffect> (v, owner);
        case EffectType::reverse:       return std::make_unique<ReverseEffect> (v, owner);
        case EffectType::invert:        return std::make_unique<InvertEffect> (v, owner);
        case EffectType::filter:        return std::make_unique<FilterEffect> (v, owner);
        case EffectType::warpTime:      return std::make_unique<WarpTimeEffect> (v, owner);
        case EffectType::none:
        default:                        return {};
    }
}

ClipEffect::EffectType ClipEffect::typeFromName (const juce::String& name)
{
    // The comparison is case-sensitive.
    for (auto& e : typeTable)
        if (name == e.name)
            return e.type;

    return EffectType::none;
}

juce::var ClipEffect::typeToName (EffectType t)
{
    if (auto* e = findEntry (t))
        return juce::String (e->name);

    return {};
}

juce::String ClipEffect::getTypeDisplayName (EffectType t)
{
    if (auto* e = findEntry (t))
        return TRANS (e->displayName);

    return "<" + TRANS ("None") + ">";
}

ClipEffect::EffectType ClipEffect::getType() const
{
    return typeFromName (state[IDs::type].toString());
}

//==============================================================================
void ClipEffect::addEffectTypesToMenu (juce::PopupMenu& m)
{
    struct Section
    {
        const char* header;
        std::initializer_list<EffectType> types;
    };

    // Each type in the table appears in exactly one section; a new type has to be added here as
    // well to be offered.
    const Section sections[] =
    {
        { "Volume",      { EffectType::volume, EffectType::fadeInOut, EffectType::stepVolume } },
        { "Time/Pitch",  { EffectType::pitchShift, EffectType::tapeStartStop, EffectType::warpTime } },
        { "Effects",     { EffectType::filter, EffectType::reverse } },
        { "Mastering",   { EffectType::normalise, EffectType::makeMono, EffectType::invert } }
    };

    for (auto& s : sections)
    {
        m.addSectionHeader (TRANS (s.header));

        for (auto t : s.types)
            m.addItem ((int) t, getTypeDisplayName (t), true, false);
    }
}

// The new node is filled without undo while it is still detached, and only its insertion is
// recorded, so one undo step removes the whole effect.
void ClipEffect::createFromMenuResult (juce::ValueTree effects, int insertIndex, Edit& ed, int result,
                                       const std::function<juce::ReferenceCountedObjectPtr<AudioFilter>()>& choosePlugin)
{
    auto* um = &ed.getUndoManager();

    if (result == (int) EffectType::filter)
    {
        auto plugin = choosePlugin != nullptr ? choosePlugin() : nullptr;

        if (plugin != nullptr)
        {
            plugin->setProcessFlag (false);
            // The plug-in's settings have to be in its state before that tree becomes a child of
            // the new node.
            plugin->flushStateToValueTree();

            auto v = create (EffectType::filter);
            v.appendChild (plugin->state, nullptr);
            effects.addChild (v, insertIndex, um);
        }
        else if (effects.isValid() && effects.getNumChildren() == 0)
        {
            // The parent is fetched first because the node no longer has one after it is removed.
            auto clipState = effects.getParent();
            clipState.removeChild (effects, um);
            clipState.removeProperty (IDs::effectsVisible, um);
        }

        return;
    }

    // A dismissed menu gives 0, which has no table row, so nothing is inserted. The same test
    // drops any other unknown number.
    if (effects.isValid() && findEntry ((EffectType) result) != nullptr)
        effects.addChild (create ((EffectType) result), insertIndex, um);
}

//==============================================================================
AudioClipBase& ClipEffect::getClip() const
{
    return clipEffects.clip;
}

juce::UndoManager* ClipEffect::getUndoManager() const
{
    return &edit.getUndoManager();
}

AudioFile ClipEffect::getSourceFile() const
{
    // Invalid for the first effect in the chain, which then falls through to the clip's source.
    auto previous = state.getSibling (-1);

    if (previous.isValid())
        if (auto* e = clipEffects.getEffectForState (previous))
            return e->getDestinationFile();

    // The clip's own item: while the clip plays the chain's render, its current file is that.
    auto& clip = getClip();
    return AudioFile (edit.findSourceFileForItem (clip.getSourceID()));
}

AudioFile ClipEffect::getDestinationFile() const
{
    // A hash of 0 marks a name not worked out yet, the state invalidateDestination returns to. The
    // member is mutable so that this const getter can fill it.
    if (destinationFile.getHash() == 0)
    {
        auto folder = edit.getTempDirectory (true);
        // The hash is written as unsigned hex: 255 becomes ff, and a negative hash becomes sixteen
        // digits without a sign.
        destinationFile = AudioFile (folder.getChildFile ("clip_" + getClip().itemID.toFileNameString() + "_"
                                                          + juce::String::toHexString (getHash()) + ".wav"));
    }

    return destinationFile;
}

// Combines the place, the clip's ID and the hashes of the effects from the first up to this one.
// Later effects are not read, so editing one leaves this file name valid. A node without a parent
// has index -1, so the loop does not run.
juce::int64 ClipEffect::getHash() const
{
    auto parent = state.getParent();
    const int index = parent.isValid() ? parent.indexOf (state) : -1;

    auto h = (juce::int64) index ^ getClip().itemID.getRawID();

    for (int i = 0; i <= index; ++i)
        if (auto* e = clipEffects.getEffectForState (parent.getChild (i)))
            h ^= wrappingMultiply (e->getIndividualHash(), i + 1);

    return h;
}

// May work out and cache the destination name as a side effect.
bool ClipEffect::isUsingFile (const AudioFile& f) const
{
    return getDestinationFile().getHash() == f.getHash();
}

void ClipEffect::invalidateDestination()
{
    // The name is dropped before the hook runs, so an override that asks for the destination gets
    // a new one.
    destinationFile = {};
    sourceMediaChanged();
}

//==============================================================================
juce::int64 ClipEffect::hashText (const juce::String& text) noexcept
{
    // For "ab" this gives 97, then 97 * 101 + 98 = 9895. Unsigned arithmetic lets long texts wrap
    // around with a defined result.
    juce::uint64 h = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        h = h * 101 + (juce::uint64) p.getAndAdvance();

    return (juce::int64) h;
}

juce::int64 ClipEffect::hashValueTree (juce::int64 seed, const juce::ValueTree& v)
{
    auto parent = v.getParent();
    const int index = parent.isValid() ? parent.indexOf (v) : -1;

    // Adding 1 keeps the first child's type in the hash, as a factor of 0 would erase it. A tree
    // without a parent has index -1 and so does get the factor 0.
    auto h = seed ^ wrappingMultiply (index + 1, hashText (v.getType().toString()));

    for (int i = v.getNumProperties(); --i >= 0;)
        h ^= hashText (v[v.getPropertyName (i)].toString());

    for (int i = v.getNumChildren(); --i >= 0;)
        h ^= hashValueTree (h, v.getChild (i));

    return h;
}

// Reads the live parameters of the plug-in rather than its stored state; effectState only supplies
// the place in the chain.
juce::int64 ClipEffect::hashFilter (const juce::ValueTree& effectState, AudioFilter& filter)
{
    auto parent = effectState.getParent();
    const int index = parent.isValid() ? parent.indexOf (effectState) : -1;
    juce::int64 h = (juce::int64) (index + 1) * 6356;

    for (int i = filter.getNumAutomatableParameters(); --i >= 0;)
    {
        auto* param = filter.getAutomatableParameter (i);

        if (param == nullptr)
            continue;

        auto& curve = param->getCurve();
        const int numPoints = curve.getNumPoints();

        // A parameter with automation is hashed by its points alone, so its current value, which
        // can follow the curve, does not affect the result.
        if (numPoints > 0)
        {
            for (int p = 0; p < numPoints; ++p)
            {
                h ^= (juce::int64) (curve.getPointCurve (p) * 82635.0f);
                h ^= (juce::int64) (curve.getPointValue (p) * 72634.0f);
                h ^= (juce::int64) (curve.getPointTime (p) * 63542.0);
            }
        }
        else
        {
            // The cast drops the fraction: a value of 0.5 gives 317.5 and is hashed as 317.
            h ^= (juce::int64) (param->getCurrentValue() * 635.0f);
        }
    }

    return h;
}

} // namespace fervaline_engine

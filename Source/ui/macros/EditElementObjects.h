#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{
    class AudioFilter;
    class Clip;
    class Edit;
    class Track;
}

//==============================================================================
/**
    The script objects that stand for tracks, clips, plug-ins and presets: a DynamicObject whose
    "state" holds the element's own tree (shared with the model, never copied) and whose
    "getProperty" and "setProperty" read and write that tree. An object keeps no pointer to the
    model: an action finds the element again by the identity of its tree, so an object whose
    element was deleted finds nothing.

    Message thread only.
*/
namespace EditElementObjects
{
    /** A new object for the tree. */
    juce::var makeEditElement (const juce::ValueTree&);

    /** An array gives its entries in order; any other value is a list of itself. */
    juce::Array<juce::var> varToArray (const juce::var&);

    /** The tree held by an object's "state"; an invalid tree for anything else. */
    juce::ValueTree getStateFromDynamicObjectVar (const juce::var&);

    /** Void without trees; one object for one tree unless forced; else an array of objects. */
    juce::var makeEditElementResult (const juce::Array<juce::ValueTree>&, bool forceArray);

    juce::var makeTrackElements (const juce::Array<fervaline_engine::Track*>&, bool forceArray);
    juce::var makeClipElements (const juce::Array<fervaline_engine::Clip*>&, bool forceArray);
    juce::var makeFilterElements (const juce::Array<fervaline_engine::AudioFilter*>&, bool forceArray);

    /** The model objects the given elements stand for in the Edit, in order, skipping those it
        does not hold. */
    juce::Array<fervaline_engine::Track*> findTracks (const fervaline_engine::Edit&, const juce::var& elements);
    juce::Array<fervaline_engine::Clip*> findClips (const fervaline_engine::Edit&, const juce::var& elements);
    juce::Array<fervaline_engine::AudioFilter*> findFilters (const fervaline_engine::Edit&, const juce::var& elements);
}

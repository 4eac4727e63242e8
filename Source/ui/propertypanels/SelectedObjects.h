#pragma once

#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <unordered_set>

namespace fervaline_engine
{
    class AudioTrack;
    class Clip;
    class FolderTrack;
    class Track;
}

//==============================================================================
// How every panel class reads its selection: the objects of one class (or derived from it), in
// selection order, each once; null entries are skipped. Message thread.

/** The objects of the selection that are Ts, in order, each at most once. A hash set keeps
    the duplicate test linear, since the panels ask for every row of large selections. */
template <typename T>
juce::Array<T*> getSelectedObjectsOfType (const fervaline_engine::SelectableList& selection)
{
    juce::Array<T*> result;
    std::unordered_set<const T*> seen;
    result.ensureStorageAllocated (selection.size());

    for (auto* s : selection)
        if (auto* t = dynamic_cast<T*> (s))
            if (seen.insert (t).second)
                result.add (t);

    return result;
}

/** True as soon as one selected object is a T. */
template <typename T>
bool isAnySelectedObjectOfType (const fervaline_engine::SelectableList& selection)
{
    for (auto* s : selection)
        if (dynamic_cast<T*> (s) != nullptr)
            return true;

    return false;
}

/** The first selected object as a T; null when there is none or it is not a T (the others are
    not looked at). */
template <typename T>
T* getFirstSelectedObjectAs (const fervaline_engine::SelectableList& selection)
{
    return selection.isEmpty() ? nullptr : dynamic_cast<T*> (selection.getFirst());
}

//==============================================================================
juce::Array<fervaline_engine::Track*> getSelectedTracks (const fervaline_engine::SelectableList&);
juce::Array<fervaline_engine::AudioTrack*> getSelectedAudioTracks (const fervaline_engine::SelectableList&);
juce::Array<fervaline_engine::FolderTrack*> getSelectedFolderTracks (const fervaline_engine::SelectableList&);
juce::Array<fervaline_engine::Clip*> getSelectedClips (const fervaline_engine::SelectableList&);
bool isAnySelectedAudioTrack (const fervaline_engine::SelectableList&);

/** True when one of the objects is a clip. */
bool containsAnyClip (const fervaline_engine::SelectableList&);

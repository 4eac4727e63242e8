#include "SelectedObjects.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>

using namespace fervaline_engine;

juce::Array<Track*> getSelectedTracks (const SelectableList& s)            { return getSelectedObjectsOfType<Track> (s); }
juce::Array<AudioTrack*> getSelectedAudioTracks (const SelectableList& s)  { return getSelectedObjectsOfType<AudioTrack> (s); }
juce::Array<FolderTrack*> getSelectedFolderTracks (const SelectableList& s) { return getSelectedObjectsOfType<FolderTrack> (s); }
juce::Array<Clip*> getSelectedClips (const SelectableList& s)              { return getSelectedObjectsOfType<Clip> (s); }
bool isAnySelectedAudioTrack (const SelectableList& s)                     { return isAnySelectedObjectOfType<AudioTrack> (s); }
bool containsAnyClip (const SelectableList& s)                             { return isAnySelectedObjectOfType<Clip> (s); }

#pragma once

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/selection/fervaline_Selectable.h>

namespace fervaline_engine { class EditViewState; class MidiClip; }

//==============================================================================
/*
    Comps made from several clips: each clip is rendered alone (its track solo-isolated) over the
    range all of them cover, at the highest rate and depth of their sources (at least 44.1 kHz,
    16 bits), and one new clip "Comp <track>" gets the renders as its takes, ready for the comp
    editor. The renders run on the message thread with the renderer's progress display; playback
    waits meanwhile. Message thread only.
*/

/** Makes the comp clip of the selected clips (two at least). With askUser a menu offers to
    leave (1) or replace (2) the clips; replacing deletes them only once the comp clip exists.
    The new clip, or null (with a bubble saying why when something went wrong). */
fervaline_engine::Clip::Ptr createAudioCompFromClips (bool askUser, const juce::Array<fervaline_engine::Selectable*>& selection,
                                                      fervaline_engine::EditViewState&);

/** Renders the plain takes of a MIDI clip into a new audio comp clip: the takes are unpacked to
    clips of their own for the render and taken away again (with the tracks the unpacking made,
    when they are left empty). With replaceClip the MIDI clip goes, once the comp clip exists. */
fervaline_engine::Clip::Ptr createAudioCompFromMidiTakes (bool replaceClip, fervaline_engine::EditViewState&,
                                                          fervaline_engine::MidiClip&);

/** The name of a comp file made from a clip's name: legal on every file system, no leading
    dots, at most maxCompFileNameLength characters; "Comp" when nothing is left. */
juce::String makeCompFileName (const juce::String& clipName);

constexpr int maxCompFileNameLength = 64;

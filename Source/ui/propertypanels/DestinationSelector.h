#pragma once

#include <fervaline_engine/model/clips/fervaline_StepClip.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class AudioFilter;
    class MidiPatchBayFilter;
    class RackFilterType;
}

//==============================================================================
/**
    Sends step-clip channels to one instrument on the clip's track. A step clip plays each
    channel on its own MIDI channel, so the instrument goes into a rack (a new one where it
    stood, or the track's rack) behind a MIDI patch bay that maps the channel's new MIDI channel
    back to the one the instrument was played on. One routing is one undo step.

    Keeps nothing; message thread.
*/
struct DestinationSelector
{
    using Channel = fervaline_engine::StepClip::Channel;
    using AudioFilter = fervaline_engine::AudioFilter;
    using RackFilterType = fervaline_engine::RackFilterType;

    /** The candidates, the menu of them and the routing to the chosen one. */
    static void showDestinationMenu (const juce::Array<Channel*>&);

    /** The plug-ins on the channels' track that can play them, directly there, then inside
        racks (used where they are). */
    struct Candidates
    {
        juce::Array<AudioFilter*> direct, inRacks;
    };

    static Candidates findCandidates (const Channel&);

    /** One item per direct candidate (ids 1 ..), a separator, one per rack candidate; only the
        disabled "No plugins on track" when there are none. */
    static juce::PopupMenu createPluginMenu (const Candidates&);

    /** Routes the channels to the candidate at the index (direct ones first); -1 does nothing. */
    static void routeToCandidate (const juce::Array<Channel*>&, const Candidates&, int index);

    //==============================================================================
    /** The synths and plug-ins taking MIDI that are not racks, in order. */
    static juce::Array<AudioFilter*> getMidiDestinations (const juce::Array<AudioFilter*>&);

    /** The rack type of the first rack plug-in, or null. */
    static RackFilterType* findFirstRackType (const juce::Array<AudioFilter*>&);

    /** The plug-in inside a new rack that stands where it stood in its chain. */
    static AudioFilter* createRackForFilter (AudioFilter&);

    /** Moves the plug-in into the rack at a free place near the middle, its pins 0 .. 2 wired
        from the rack's inputs and to its outputs. */
    static void addPluginToRack (RackFilterType&, AudioFilter&);

    /** The patch bay in the rack fed from the rack's MIDI input and feeding the plug-in. */
    static fervaline_engine::MidiPatchBayFilter* findPatchBayFeeding (RackFilterType&, AudioFilter&);

    /** Wires the channel to the plug-in in the rack through a patch bay (found or made). */
    static void connectPlugin (Channel&, AudioFilter& target, RackFilterType&);

    /** The lowest MIDI channel no channel of the clip uses; the channel's own above 16. */
    static int findFreeMidiChannel (const Channel&);

    /** Moves the plug-in down (or, at the bottom, right) in steps of 0.1 past the plug-ins near
        its place; positions stay within the rack editor's 0 .. 1. */
    static void findFreeRackPosition (RackFilterType&, AudioFilter&);
};

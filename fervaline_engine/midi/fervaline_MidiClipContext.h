#pragma once

#include "fervaline_BeatTimeConverter.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>

namespace fervaline_engine
{

class SelectedMidiEvents;

//==============================================================================
/**
    What MIDI events, lists, selections and channel assigners need of the clip that plays
    them: its place in the Edit, its quantisation and groove, its track's program names, and
    where it keeps the flag for notes that found no channel.

    The MIDI clip implements this (it is the clip's own view, not a copy: every call reads the
    clip's current values). Message thread; playback export may also call the getters from the
    thread that builds the playback sequence while no edit can run.
*/
class MidiClipContext
{
public:
    virtual ~MidiClipContext() = default;

    //==============================================================================
    /** The clip's rounding of note starts (its QUANTISATION); off by default. */
    struct Quantisation
    {
        bool isEnabled = false;
        double intervalBeats = 1.0;
        double proportion = 1.0;

        /** Rounds an absolute beat to the grid, pulled only part of the way for a proportion below 1. */
        double roundBeat (double beat) const noexcept
        {
            if (! isEnabled || intervalBeats <= 0.0)
                return beat;

            auto snapped = std::floor (beat / intervalBeats + 0.5) * intervalBeats;

            if (! std::isfinite (snapped))
                return beat;

            if (proportion == 1.0)
                return snapped;

            return beat + (snapped - beat) * proportion;
        }
    };

    //==============================================================================
    /** The Edit's tempo conversions. */
    virtual const BeatTimeConverter& getTimeConverter() const = 0;

    /** The undo manager of the clip's Edit (null for none). */
    virtual juce::UndoManager* getUndoManager() const = 0;

    /** The clip's start and end in the Edit, and its offset, in seconds. */
    virtual double getClipStartTime() const = 0;
    virtual double getClipEndTime() const = 0;
    virtual double getClipOffset() const = 0;

    virtual Quantisation getQuantisation() const                { return {}; }

    /** The Edit time an Edit time moves to under the clip's groove; unchanged without groove. */
    virtual double applyGroove (double editTime) const          { return editTime; }

    /** The clip's "sendBankChange". */
    virtual bool sendsBankChanges() const                       { return false; }

    /** The bank-select number the track's MIDI output uses for a bank; the bank itself by default. */
    virtual int getBankSelectNumber (int bank) const            { return bank; }

    /** True when the clip sits on a track that can name banks and programs. */
    virtual bool canNamePrograms() const                        { return false; }
    virtual juce::String getBankName (int /*bank*/) const                    { return {}; }
    virtual juce::String getProgramName (int /*bank*/, int /*program*/) const { return {}; }

    /** Set by playback export when a note found no free channel; the clip shows a warning. */
    virtual void setHasOverlappingNotes (bool) {}

    /** The selection whose notes alone are exported, while selected notes are rendered. */
    virtual SelectedMidiEvents* getPlaybackSelection() const    { return nullptr; }

    /** Restarts the Edit's undo-transaction timer, so that a drag becomes one undo step. */
    virtual void restartUndoTransactionTimer() {}

    //==============================================================================
    /** The Edit time where the clip's content (beat 0 of its lists) starts. */
    double getContentStartTime() const          { return getClipStartTime() - getClipOffset(); }

    /** The Edit beat where the clip's content starts. */
    double getContentStartBeat() const          { return getTimeConverter().timeToBeats (getContentStartTime()); }

    /** The list beat of an Edit time. */
    double timeToBeatPosition (double editTime) const
    {
        return getTimeConverter().timeToBeats (editTime) - getContentStartBeat();
    }

    /** A list beat, quantised, as an Edit time. */
    double getQuantisedEditTime (double listBeat) const
    {
        auto contentStartBeat = getContentStartBeat();
        return getTimeConverter().beatsToTime (getQuantisation().roundBeat (contentStartBeat + listBeat));
    }
};

} // namespace fervaline_engine

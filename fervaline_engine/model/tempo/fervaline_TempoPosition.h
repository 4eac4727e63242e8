#pragma once

#include "fervaline_TempoSection.h"

namespace fervaline_engine
{

class TempoSequence;

//==============================================================================
/**
    A cursor over a sequence's sections, for code that walks time forward (renderers, the
    click, MIDI clock, host positions) and would otherwise search at every step.

    A small value, copied freely; each cursor is owned by one thread. Off the message thread it
    is used only while holding the processing lock, like the sections it reads.
*/
class TempoPosition
{
public:
    /** A cursor at time 0, section 0. */
    explicit TempoPosition (const TempoSequence&) noexcept;

    double getTime() const noexcept         { return time; }
    int getSectionIndex() const noexcept    { return index; }

    //==============================================================================
    void setTempoPositionTime (double newTime) noexcept;

    /** Moves by a number of beats, forward or back, across sections. */
    void advanceTempoPosition (double beats) noexcept;

    /** Moves by whole bars, each the numerator of the section then in force. */
    void addTempoPositionBars (int bars) noexcept;

    void setTempoPositionBarsBeats (int bar, double beats) noexcept;

    /** Zero-based bar and beats of the cursor's time within its own section. */
    void getTempoPositionBarsBeats (int& bar, double& beats) const noexcept;

    double getTempoPositionPpq() const noexcept;
    void setTempoPositionPpq (double ppq) noexcept;

    /** Quarter-note position of the start of the bar holding the cursor. */
    double getPpqOfBarStart() const noexcept;

    /** The section at the cursor, clamped to the list; a default section when there is none. */
    const TempoSection& getTempoPositionSection() const noexcept;

private:
    const TempoSequence* sequence;
    double time = 0.0;
    int index = 0;
};

} // namespace fervaline_engine

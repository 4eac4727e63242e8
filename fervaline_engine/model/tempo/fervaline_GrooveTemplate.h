#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class TempoSequence;

//==============================================================================
/**
    A repeating pattern that shifts notes off the straight grid (swing, push, pull, humanising):
    numberOfNotes slots, notesPerBeat of them to a beat, each with a lateness of -1 to 1, where 1
    shifts a note by half a slot. Slots beyond the stored latenesses read as 0.

    A plain value: copied freely. The manager owns the process's list; clips ask it to map their
    note times. Any thread, one at a time.
*/
class GrooveTemplate
{
public:
    GrooveTemplate() = default;

    /** Reads the stored form; an element that is not a GROOVETEMPLATE gives the default template.
        Values are limited as the setters limit them, so no file can make the mapping divide by
        zero. */
    explicit GrooveTemplate (const juce::XmlElement*);

    GrooveTemplate (const GrooveTemplate&) = default;
    GrooveTemplate& operator= (const GrooveTemplate&) = default;

    bool operator== (const GrooveTemplate&) const;

    static constexpr int minNotes = 2, maxNotes = 1024, minNotesPerBeat = 1, maxNotesPerBeat = 8;
    static inline const juce::String defaultName { "Unnamed" };

    //==============================================================================
    /** The beat a note at a straight beat moves to: by half a slot times its slot's lateness,
        interpolated between slots so that the mapping stays continuous. */
    double beatsTimeToGroovyTime (double beat) const noexcept;

    /** The same for an Edit time, through the tempo sequence's beats. */
    double editTimeToGroovyTime (double time, const TempoSequence&) const;

    //==============================================================================
    /** 0 beyond the stored slots. */
    float getLatenessProportion (int slot) const noexcept;

    /** Pads the slots with zeros up to the slot, then stores the value limited to -1..1 (a value
        that is not a number stores 0). Slots past the longest pattern are ignored. */
    void setLatenessProportion (int slot, float value);

    int getNumberOfNotes() const noexcept           { return numberOfNotes; }
    void setNumberOfNotes (int);                    ///< limited to 2..1024

    int getNotesPerBeat() const noexcept            { return notesPerBeat; }
    void setNotesPerBeat (int);                     ///< limited to 1..8

    const juce::String& getName() const noexcept    { return name; }
    void setName (const juce::String& newName)      { name = newName; }

    /** True when some slot's lateness is not 0. */
    bool hasAnyLateness() const noexcept;

    //==============================================================================
    /** The stored form: a GROOVETEMPLATE with one SHIFT per slot up to the last non-zero one, each
        delta rounded to three decimals. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** A SHIFT's delta as stored: up to 20 significant digits, as "%.20g" writes it. */
    static juce::String formatDelta (double);

private:
    juce::Array<float> latenesses;
    int numberOfNotes = 16, notesPerBeat = 2;
    juce::String name { defaultName };
};

} // namespace fervaline_engine

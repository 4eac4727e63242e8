#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class TempoSequence;

//==============================================================================
/**
    How note times are pulled onto a beat grid: one of thirteen fixed grids (from none to one
    beat), chosen by name, and how far (a proportion from 0 to 1). A view onto a `QUANTISATION`
    node, which MIDI clips keep.

    A value object, copied freely; message thread only.
*/
class QuantisationType  : private juce::ValueTree::Listener
{
public:
    /** Makes a node of its own, without undo. */
    QuantisationType();

    /** Binds to an existing `QUANTISATION` node. */
    QuantisationType (const juce::ValueTree& node, juce::UndoManager*);

    /** Makes a copy of the other's node. */
    QuantisationType (const QuantisationType&);

    /** Writes the other's type and proportion into this node. */
    QuantisationType& operator= (const QuantisationType&);

    ~QuantisationType() override;

    //==============================================================================
    void setProportion (float proportion);
    float getProportion() const                     { return proportion.get(); }

    /** Chooses the grid by its table name (translated or not); a name outside the table is none. */
    void setType (const juce::String& name);

    /** A grid is chosen and the proportion is above 0. */
    bool isEnabled() const;

    int getTypeIndex() const noexcept               { return typeIndex; }

    /** The grid step in beats; 0 for none. */
    double getFraction() const noexcept             { return fraction; }

    /** The table name of the type; empty outside the table. */
    juce::String getTypeName (bool translated) const;

    static juce::StringArray getAvailableQuantiseTypes (bool translated);
    static juce::String getNoneTypeName();

    /** The index of a name, comparing only its digits and slashes; 0 when none matches. */
    static int findTypeIndex (const juce::String& name);

    /** The grid's snap level and triplets flag, for the matching bars-and-beats snap grid. */
    int getSnapLevel() const noexcept;
    bool isTripletsGrid() const noexcept;

    //==============================================================================
    double roundBeat (double beats, double adjustment) const;
    double roundBeatToNearest (double beats) const;
    double roundBeatUp (double beats) const;

    /** As roundBeatToNearest, but a result of exactly 0 becomes one grid step. */
    double roundBeatToNearestNonZero (double beats) const;

    double roundTime (double time, double adjustment, const TempoSequence&) const;
    double roundTimeUp (double time, const TempoSequence&) const;
    double roundTimeToNearest (double time, const TempoSequence&) const;

    //==============================================================================
    juce::ValueTree state;

private:
    juce::CachedValue<juce::String> typeName;
    juce::CachedValue<float> proportion;
    int typeIndex = 0;
    double fraction = 0.0;

    void bind (juce::UndoManager*);
    void updateType();
    double applyProportion (double input, double gridValue) const;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    JUCE_LEAK_DETECTOR (QuantisationType)
};

} // namespace fervaline_engine

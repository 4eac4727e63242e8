#pragma once

#include "LabeledPropertyComp.h"
#include "Refreshable.h"

#include <optional>

//==============================================================================
/**
    The "Quantise" or "Groove" row of MIDI and step-clip panels: a box showing the selection's
    quantisation grid (or groove template), "(Mixed)" when they differ and "(none)" when there is
    none. A click opens the list as a menu, the arrow keys and Home/End step through it, and a
    choice is applied to every selected MIDI clip (and, for grooves, step-clip channel).

    The row and its box keep a copy of the selection they were made for. Message thread.
*/
class QuantisationChooserHolder  : public LabeledPropertyComp
{
public:
    enum class Mode { quantisation, groove };

    QuantisationChooserHolder (const fervaline_engine::SelectableList&, const juce::String& labelText,
                               const juce::String& tooltip, Mode);

    //==============================================================================
    /** What the box shows for a selection: the first object's text, "(Mixed)" when a later one
        differs, "(none)" when empty. Objects with neither a grid nor a groove are skipped. */
    static juce::String describeSelection (const fervaline_engine::SelectableList&, Mode);

    /** The entries the keys step through: the groove template names, or the translated grids. */
    static juce::StringArray getKeyList (Mode);

    /** The entry an up/down/Home/End key moves to from the shown text (clamped to the list);
        none for other keys. */
    static std::optional<juce::String> getEntryForKey (const juce::KeyPress&, const juce::StringArray& list,
                                                       const juce::String& shown);

    /** The menu the box opens: "None" (id 1), then the grids (ids 11 ..) or the groove templates
        (ids 100 .., sorted among "None" by text) and "Edit groove templates..." (id 999). */
    static juce::PopupMenu createMenu (Mode, const juce::String& shown);

    /** The text a menu id applies; none for ids that apply nothing (dismissed, 999, unknown). */
    static std::optional<juce::String> getTextForMenuChoice (Mode, int itemID);

    /** Sets the grid (by name) or the groove template (empty for none) of every selected MIDI
        clip, and the groove of selected step-clip channels. A grid chosen while a clip's amount
        is 0 is explained in a bubble at the given component (may be null). */
    static void apply (const fervaline_engine::SelectableList&, Mode, const juce::String& text,
                       juce::Component* bubbleTarget);

    static constexpr int editGroovesId = 999;

    //==============================================================================
    /** The box itself. */
    class QuantisationChooserComponent  : public juce::Component,
                                          public Refreshable
    {
    public:
        QuantisationChooserComponent (const fervaline_engine::SelectableList&, Mode);

        const juce::String& getShownText() const noexcept     { return shownText; }

        void refresh() override;
        /** @internal */
        void paint (juce::Graphics&) override;
        /** @internal */
        void mouseDown (const juce::MouseEvent&) override;
        /** @internal */
        bool keyPressed (const juce::KeyPress&) override;
        /** @internal */
        void focusGained (FocusChangeType) override     { repaint(); }
        /** @internal */
        void focusLost (FocusChangeType) override       { repaint(); }

    private:
        fervaline_engine::SelectableList selection;
        Mode mode;
        juce::String shownText;

        void applyText (const juce::String&);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuantisationChooserComponent)
    };

    QuantisationChooserComponent& getChooser() const noexcept   { return *chooser; }

private:
    QuantisationChooserComponent* chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuantisationChooserHolder)
};

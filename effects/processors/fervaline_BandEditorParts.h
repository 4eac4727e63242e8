#pragma once

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>
#include <effects/editor/fervaline_MultipleFilterEditor.h>
#include <effects/framework/fervaline_ParameterBinding.h>

#include "fervaline_BandState.h"

namespace fervaline
{

//==============================================================================
// What the Equaliser's and the Crossover's editors share: band colours, the band and global
// buttons, the floating panels' frame and where a band's panel goes. Message thread only.

/** Band b of n: opaque red with hue b / n, brightness 0.85, saturation 0.75. */
juce::Colour getBandColour (int band, int numBands);

/** The band's button: its colour (faded unless the band is on) and the band-on or band-off
    icon. A press moves the state as the effect's rule says and selects the band when that
    switched it on, else clears the selection. */
class BandButton  : public juce::Component,
                    private juce::Value::Listener
{
public:
    /** The next state from the current one. */
    using StateRule = std::function<int (int)>;

    BandButton (FervalineAudioProcessor&, const juce::String& stateID, int bandNumber, juce::Colour,
                juce::Value selectedBand, StateRule);
    ~BandButton() override;

    int getState() const;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;

private:
    ParameterBinding state;
    juce::Value stateValue, selectedBand;
    int bandIndex;
    juce::Colour colour;
    StateRule nextState;

    void valueChanged (juce::Value&) override   { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandButton)
};

/** The button that toggles the global panel: a filled square and icon 2. */
class GlobalPanelButton  : public juce::Button
{
public:
    GlobalPanelButton() : juce::Button ({}) {}

    /** @internal */
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

/** A floating panel's frame: a rounded box with a close mark at its top left; a press on the
    mark closes the panels, and while pressed elsewhere the panel is "being dragged" (it stops
    following its handle until released). */
class FloatingPanel  : public juce::Component
{
public:
    FloatingPanel (float cornerSize, std::function<void()> closePanels, std::function<void()> relayout);

    bool isBeingDragged() const noexcept    { return beingDragged; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;

    /** The panel's controls, one column each, within its bounds less 5 and 1. */
    void layoutColumns (FervalineAudioProcessorEditor&, const juce::Array<juce::Component*>& controls, int numColumns);

private:
    float corner;
    std::function<void()> close, relayout;
    bool beingDragged = false;
};

/** Where a band's 380 x 90 panel goes for a handle at h: centred on it, 15 px inside the curve
    editor, near the bottom unless the handle is in the lowest 140 px, then near the top. */
juce::Rectangle<int> placeBandPanel (juce::Point<float> handle, juce::Rectangle<int> curveEditor);

/** A knob for the parameter inside the panel, its label the given text centred, a read-out below. */
juce::Slider* addPanelKnob (FervalineAudioProcessorEditor&, juce::Component& panel, int index, const juce::String& labelText);

/** The plain value of a parameter binding (0 without a parameter). */
inline float valueOf (const ParameterBinding& b) noexcept     { return b.value != nullptr ? b.value->load() : 0.0f; }

/** The label that the editor made for the control, centred, and given the text unless that is empty. */
void centreLabelOf (FervalineAudioProcessorEditor&, juce::Component& control, const juce::String& text = {});

/** The band menu's state item that comes first (Disable for a band that is on, else Enable);
    Remove (item 3) goes last, after the effect's own items. */
void addBandStateItem (juce::PopupMenu&, const MultipleFilterEditor::Band&);
void addBandRemoveItem (juce::PopupMenu&);
/** Applies a state item's result (Enable, Disable, Remove) to the band; false for any other. */
bool applyBandStateResult (MultipleFilterEditor::Band&, int result);

/** Shows a band's popup menu of items and, when the editor is still there, hands the result on. */
void showBandPopupMenu (juce::Component& editor, juce::PopupMenu, std::function<void (int)> handleResult);

} // namespace fervaline

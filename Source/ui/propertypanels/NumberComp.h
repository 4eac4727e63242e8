#pragma once

#include "Refreshable.h"

#include <fervaline_engine/playback/fervaline_TransportControl.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    The number box of a number row: a bar (or increment and decrement buttons) with the value's
    text, "<row name>: <text>". It reads the row's value in the numeric value form (a number,
    or a number and its quoted text), and sends the new number as text only when it moved by at
    least the interval from the value last read; with sendsRelease the end of a drag sends the
    number followed by "release" in quotes. While a button is down it holds the given Edit's
    playback graph from rebuilding.

    Message thread only.
*/
class NumberComp  : public juce::Slider,
                    public Refreshable,
                    private juce::Slider::Listener
{
public:
    /** Turns typed text into a number; the int is the context given with it. NaN for text it
        cannot read keeps the value. */
    using TextToValue = double (*) (int context, const juce::String& text);

    NumberComp (bool editableText, bool incDecButtons, bool sendsRelease, bool wheelEnabled,
                TextToValue textToValue, int textToValueContext, fervaline_engine::Edit* edit,
                double minimum, double maximum, double interval, double skew);
    ~NumberComp() override;

    /** The text shown for the last value read (with the row's name), empty when it has none. */
    const juce::String& getDisplayText() const noexcept     { return displayText; }

    /** Splits a value of the numeric form: the number, and the text after it without its quotes. */
    static double splitValue (const juce::String& value, juce::String& textAfterNumber);

    void refresh() override;

    //==============================================================================
    /** @internal */
    juce::String getTextFromValue (double) override;
    /** @internal */
    double getValueFromText (const juce::String&) override;
    /** @internal */
    juce::String getTooltip() override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** @internal */
    void resized() override;

private:
    const double minimum, maximum, interval;
    juce::String displayText;
    const bool sendsRelease, wheelEnabled;
    TextToValue textToValue;
    const int textToValueContext;
    fervaline_engine::Edit* edit;
    std::unique_ptr<fervaline_engine::TransportControl::ScopedRebuildHold> rebuildHold;

    double readValue();
    void send (const juce::String&);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberComp)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class EditViewState; }

//==============================================================================
/**
    Shows the tempo, time signature and key in force at the Edit's cursor; a click selects the
    setting under it (tempo on the left half, time signature in the third quarter, key in the
    last), so that the properties panel shows it. Cursor moves are coalesced: a burst gives one
    update 50 ms after its first change.

    The transport panel's form; TransportBarTempoReadout rearranges it for the bar. Owned by its
    TransportComponent. Message thread only.
*/
class TempoReadout  : public juce::Component,
                      public juce::TooltipClient,
                      private juce::Value::Listener,
                      private juce::Timer
{
public:
    explicit TempoReadout (fervaline_engine::EditViewState&);
    ~TempoReadout() override;

    const juce::String& getLabel() const noexcept          { return label; }
    const juce::String& getTempoText() const noexcept      { return tempoText; }
    const juce::String& getTimeSigText() const noexcept    { return timeSigText; }
    const juce::String& getKeyText() const noexcept        { return keyText; }
    const juce::Font& getFont() const noexcept             { return font; }

    /** Whether a coalesced update is waiting. */
    bool isUpdatePending() const noexcept                   { return isTimerRunning(); }

    /** Reads the texts for the cursor now; true when they changed (and the readout repaints). */
    bool updateTexts();

    /** Where the tempo, the time signature and the key go at the readout's present size. */
    virtual juce::Rectangle<int> getTempoArea() const;
    virtual juce::Rectangle<int> getTimeSigArea() const;
    virtual juce::Rectangle<int> getKeyArea() const;

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

protected:
    /** The text font for the readout's height (resized). */
    virtual juce::Font createFont();

    virtual void drawBackground (juce::Graphics&);

    fervaline_engine::EditViewState& viewState;
    juce::Font font;

private:
    juce::Rectangle<int> tempoArea, timeSigArea, keyArea;
    juce::String label, tempoText, keyText, timeSigText;
    juce::Value cursorPosition;

    void valueChanged (juce::Value&) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoReadout)
};

//==============================================================================
/**
    The transport bar's tempo readout: the tempo across the upper half, the time signature and
    the key side by side below, each in its own box, in a font of 0.375 of the height.
*/
class TransportBarTempoReadout  : public TempoReadout
{
public:
    using TempoReadout::TempoReadout;

    juce::Rectangle<int> getTempoArea() const override;
    juce::Rectangle<int> getTimeSigArea() const override;
    juce::Rectangle<int> getKeyArea() const override;

protected:
    juce::Font createFont() override;
    void drawBackground (juce::Graphics&) override;
};

#pragma once

#include <fervaline_engine/model/tempo/fervaline_TimeText.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    One time (a position or a length) shown as fields in the Edit's time format: hours,
    minutes, seconds and milliseconds or frames, or bars, beats and ticks. Each field can be
    dragged up or down to change its value, or clicked and typed into (digits, Backspace, Return,
    Escape, the arrows to the neighbouring field; minus negates a relative time).

    The owner sets the format; the fields follow it at the next paint. Subclasses hear a user's
    change through beginChange, timeChanged and endChange. Message thread only.
*/
class TimeCodeComponent  : public juce::Component,
                           public juce::ChangeBroadcaster,
                           public juce::TooltipClient
{
public:
    TimeCodeComponent (const juce::String& componentName, fervaline_engine::Edit&, bool isRelative,
                       bool allowsNegative, bool drawsBackground, fervaline_engine::TimeDisplayFormat);
    ~TimeCodeComponent() override;

    //==============================================================================
    /** Shows a time (negative ones as 0 unless negatives are allowed); with notify, a change
        calls timeChanged. */
    void setTime (double newTime, bool notify);
    double getTime() const noexcept                                 { return time; }

    /** Takes effect at the next paint, where the fields are rebuilt. */
    void setTimeFormat (fervaline_engine::TimeDisplayFormat newFormat) noexcept  { timeFormat = newFormat; }
    fervaline_engine::TimeDisplayFormat getTimeFormat() const noexcept          { return timeFormat; }

    //==============================================================================
    class SubPartComponent;

    /** The fields, most significant first. */
    int getNumSubParts() const noexcept                             { return subParts.size(); }
    SubPartComponent* getSubPart (int index) const noexcept         { return subParts[index]; }

    /** The field of a part index (0 = the least significant), or null. */
    SubPartComponent* getSubPartForIndex (int partIndex) const noexcept;

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    /** A field starts changing the time; does nothing here. */
    virtual void beginChange() {}
    /** The user changed the time: tells the change listeners and repaints. */
    virtual void timeChanged();
    /** The change is finished; does nothing here. */
    virtual void endChange() {}

private:
    friend class SubPartComponent;

    juce::Font font;
    double time = 0.0;
    fervaline_engine::Edit& edit;
    fervaline_engine::TimeDisplayFormat timeFormat;
    int builtFormat = -1;
    const bool isRelative, allowsNegative, drawsBackground;
    juce::OwnedArray<SubPartComponent> subParts;

    void rebuildSubPartsIfNeeded();
    void refreshSubPartTexts();
    int getNumCells (int partIndex) const noexcept;
    int getMinimumValue (int partIndex) const;
    int getMaximumValue (int partIndex) const;
    double withPartSetTo (double t, int partIndex, int value) const;
    juce::String getPartText (int partIndex, double t) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeCodeComponent)
};

//==============================================================================
/** One field of a TimeCodeComponent: idle, dragging (press to release) or typing (first digit
    to commit or Escape). Message thread only. */
class TimeCodeComponent::SubPartComponent  : public juce::Component,
                                             private juce::AsyncUpdater
{
public:
    SubPartComponent (TimeCodeComponent& owner, int partIndex);
    ~SubPartComponent() override;

    int getPartIndex() const noexcept               { return partIndex; }
    const juce::String& getText() const noexcept    { return text; }
    const juce::String& getTypedText() const noexcept   { return typedText; }
    bool isTypingNow() const noexcept               { return isTyping; }

    /** Takes a new text; repaints only when it changed. */
    void setText (const juce::String&);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    const int partIndex;
    int dragStartValue = 0;
    TimeCodeComponent& owner;
    double dragStartTime = 0.0;
    juce::String typedText;
    bool isTyping = false;
    juce::String text;

    void handleAsyncUpdate() override;
    void refreshFromOwner();
    void commit();
    void endTyping();
    void moveFocusTo (int otherPartIndex);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubPartComponent)
};

#pragma once

#include "fervaline_DelayDesignerAudioProcessor.h"

#include <effects/editor/fervaline_IconButton.h>
#include <effects/editor/fervaline_ParamButton.h>
#include <effects/framework/fervaline_ParameterBinding.h>

#include <juce_gui_extra/juce_gui_extra.h>

namespace fervaline
{

class DelayDesignerAudioProcessorEditor;

//==============================================================================
/** The seconds the time line and its overview show: 0 .. 10, a visible range at least 0.25 wide. */
struct TapTimeLine
{
    static constexpr double length = 10.0, minimumRange = 0.25;
    static constexpr double defaultLeft = 0.0, defaultRight = 2.0;

    /** The range as given when it is a usable one, else the default 0 .. 2 s. */
    static juce::Range<double> sanitiseRange (double left, double right) noexcept;
};

//==============================================================================
/**
    A value whose listeners hear of a change at once, on the thread that made it (the toolkit's
    own tells them on a later message-loop turn): the editor's view (selected tap, visible range)
    is written to the state and followed by the controls as it changes. Message thread only.
*/
class ImmediateValueSource  : public juce::Value::ValueSource
{
public:
    explicit ImmediateValueSource (const juce::var& initial = {}) : value (initial) {}

    juce::var getValue() const override         { return value; }

    void setValue (const juce::var& newValue) override
    {
        if (newValue.equalsWithSameType (value))
            return;

        value = newValue;
        sendChangeMessage (true);
    }

private:
    juce::var value;
};

//==============================================================================
/**
    One bar of a tap's column: a thin vertical slider over one or two of the tap's parameters
    (two: the low-cut to high-cut span). It follows the parameters, writes a user's drag to them
    inside one change gesture and shows the values in a bubble while dragged. Drawn faint while
    its enable parameter is off. Message thread only.
*/
class TapSlider  : public juce::Slider,     // the toolkit's slider is a SettableTooltipClient already
                   private juce::Value::Listener
{
public:
    TapSlider (DelayDesignerAudioProcessor&, int firstParameter, int secondParameter, int enableParameter, bool bipolar);
    ~TapSlider() override;

    bool isTwoValue() const noexcept            { return secondParameter >= 0; }
    bool isBipolar() const noexcept             { return bipolar; }
    bool isShowingBubble() const noexcept       { return bubble != nullptr; }
    juce::String getBubbleText() const;

    /** The filled part of the bar, in this slider's coordinates. */
    juce::Rectangle<int> getFillArea();

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void startedDragging() override;
    /** @internal */
    void stoppedDragging() override;
    /** @internal */
    void valueChanged() override;

private:
    DelayDesignerAudioProcessor& processor;
    std::unique_ptr<juce::BubbleMessageComponent> bubble;
    juce::Value firstValue, secondValue, enableValue;
    ParameterBinding firstBinding, secondBinding;
    const int firstParameter, secondParameter, enableParameter;
    const bool bipolar;
    bool following = false, writing = false;

    void followParameters();
    void showBubble();
    void valueChanged (juce::Value&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapSlider)
};

//==============================================================================
/**
    A tap's numbered handle at the foot of its column: dragged, it moves the tap's delay (on the
    grid while synced); double-clicked, it switches the tap off. A bubble shows the delay while
    the pointer is on it. Message thread only.
*/
class TapSelectorDragger  : public juce::Component
{
public:
    TapSelectorDragger (DelayDesignerAudioProcessorEditor&, DelayDesignerAudioProcessor&, int tapIndex);
    ~TapSelectorDragger() override;

    int getTapIndex() const noexcept            { return tapIndex; }
    bool isShowingBubble() const noexcept       { return bubble != nullptr; }
    juce::String getBubbleText() const;

    /** @internal */
    void mouseEnter (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void moved() override;

private:
    DelayDesignerAudioProcessorEditor& editor;
    DelayDesignerAudioProcessor& processor;
    const int tapIndex;
    std::unique_ptr<juce::BubbleMessageComponent> bubble;
    bool gestureOpen = false;

    void showBubble();
    void updateBubble();
    void endGesture();
    juce::RangedAudioParameter* getDelayParameter() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapSelectorDragger)
};

//==============================================================================
/** One tap's column: its five bars (one lane shown at a time) over its handle. */
class TapSelectorItem  : public juce::Component,
                         private juce::Slider::Listener
{
public:
    TapSelectorItem (DelayDesignerAudioProcessorEditor&, DelayDesignerAudioProcessor&, int tapIndex);
    ~TapSelectorItem() override;

    static constexpr int numLanes = 5;

    int getTapIndex() const noexcept            { return tapIndex; }
    int getLane() const noexcept                { return lane; }
    void showLane (int newLane);

    TapSlider& getSlider (int laneIndex)        { return *sliders[juce::jlimit (0, numLanes - 1, laneIndex)]; }
    TapSelectorDragger& getHandle() noexcept    { return handle; }

    /** @internal */
    void resized() override;
    /** @internal */
    void parentHierarchyChanged() override      { colourSliders(); }
    /** @internal */
    void lookAndFeelChanged() override          { colourSliders(); }

private:
    DelayDesignerAudioProcessorEditor& editor;
    DelayDesignerAudioProcessor& processor;
    const int tapIndex;
    int lane = 0;
    TapSlider cutoff, resonance, transpose, pan, level;
    std::array<TapSlider*, numLanes> sliders;
    TapSelectorDragger handle;

    void colourSliders();
    void sliderValueChanged (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapSelectorItem)
};

//==============================================================================
/**
    The time line of the twenty taps from 0 to 10 s: an enabled tap stands as a column at its
    delay. Wider than its frame when zoomed; the frame clips it. A double-click switches on the
    first tap that is off at that time. Message thread only.
*/
class TapSelector  : public juce::Component,
                     private juce::Value::Listener
{
public:
    TapSelector (DelayDesignerAudioProcessorEditor&, DelayDesignerAudioProcessor&);
    ~TapSelector() override;

    static constexpr int itemWidth = 16;

    void layoutItems();
    void showLane (int lane);
    /** Switches the first tap that is off on at the time under x and selects it; false when all
        twenty are on. */
    bool addTapAt (int x);

    /** The x of a time on the line (w / 2 at 0 s, width - w / 2 at 10 s), and back. */
    int timeToX (double seconds) const;
    double xToTime (double x) const;

    /** The x of each tick the paint draws; none when the step would give more ticks than pixels. */
    juce::Array<int> getTickPositions() const;

    TapSelectorItem& getItem (int tap)          { return *items[juce::jlimit (0, DelayDesignerAudioProcessor::numTaps - 1, tap)]; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override                     { layoutItems(); }
    /** @internal */
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    DelayDesignerAudioProcessorEditor& editor;
    DelayDesignerAudioProcessor& processor;
    juce::OwnedArray<TapSelectorItem> items;
    juce::OwnedArray<juce::Value> parameterValues;
    juce::Value selectedTap;

    void valueChanged (juce::Value&) override   { layoutItems(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapSelector)
};

//==============================================================================
/**
    The whole 10 s in a strip: the visible range as a lighter band with a line for every enabled
    tap. Dragging an edge resizes the range (never narrower than 0.25 s), dragging inside moves
    it (never past 0 or 10 s). Message thread only.
*/
class TapSelectorOverview  : public juce::Component,
                             private juce::Value::Listener
{
public:
    TapSelectorOverview (DelayDesignerAudioProcessorEditor&, DelayDesignerAudioProcessor&,
                         const juce::Value& viewLeft, const juce::Value& viewRight);
    ~TapSelectorOverview() override;

    enum DragMode { none = 0, leftEdge = 1, rightEdge = 2, wholeRange = 3 };
    DragMode getDragModeAt (int x) const;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseMove (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;

private:
    DelayDesignerAudioProcessorEditor& editor;
    DelayDesignerAudioProcessor& processor;
    juce::Value viewLeft, viewRight;
    DragMode dragMode = none;
    double dragStartLeft = 0.0, dragStartRight = 0.0;

    void updateCursor (int x);
    void valueChanged (juce::Value&) override   { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapSelectorOverview)
};

//==============================================================================
/**
    The tap area: the zoomable time line with the overview, the selected tap's box, its on/off
    button and delay, and the five lane buttons above it. Its view (selected tap, visible range,
    lane) lives in four properties of the processor's state tree, written without undo as it
    changes, so a state saved while the editor is open carries it and the next editor opens
    with it. A new host tempo or time signature (the processor's change message) moves the
    synced taps' columns. Message thread only.
*/
class TapSelectorFrame  : public juce::Component,
                          private juce::ComboBox::Listener,
                          private juce::Button::Listener,
                          private juce::Value::Listener,
                          private juce::ChangeListener
{
public:
    TapSelectorFrame (DelayDesignerAudioProcessorEditor&, DelayDesignerAudioProcessor&);
    ~TapSelectorFrame() override;

    static const juce::Identifier selectedTapProperty, viewLeftProperty, viewRightProperty, viewModeProperty;
    static constexpr int topHeight = 20;

    juce::Range<double> getVisibleRange() const;
    void setVisibleRange (double left, double right);
    int getLane() const noexcept                { return lane; }

    TapSelector& getSelector() noexcept         { return selector; }
    TapSelectorOverview& getOverview() noexcept { return overview; }
    juce::ComboBox& getTapBox() noexcept        { return *tapBox; }
    juce::Label& getDelayLabel() noexcept       { return *delayLabel; }
    ParamButton* getTapEnableButton() noexcept  { return tapEnableButton.get(); }
    IconButton& getLaneButton (int lane)        { return *laneButtons[juce::jlimit (0, TapSelectorItem::numLanes - 1, lane)]; }

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void parentHierarchyChanged() override      { colourLaneButtons(); }
    /** @internal */
    void lookAndFeelChanged() override          { colourLaneButtons(); }

private:
    DelayDesignerAudioProcessorEditor& editor;
    DelayDesignerAudioProcessor& processor;
    juce::Value viewLeft, viewRight;
    TapSelector selector;
    TapSelectorOverview overview;
    std::unique_ptr<ParamButton> tapEnableButton;
    std::unique_ptr<juce::ComboBox> tapBox;
    std::unique_ptr<juce::Label> delayLabel;
    juce::OwnedArray<IconButton> laneButtons;
    juce::OwnedArray<juce::Value> parameterValues;
    juce::Value selectedTap;
    int lane = 0;
    bool restoring = false;

    void restoreView();
    void storeView();
    void rebuildTapEnableButton();
    void colourLaneButtons();
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void valueChanged (juce::Value&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapSelectorFrame)
};

} // namespace fervaline

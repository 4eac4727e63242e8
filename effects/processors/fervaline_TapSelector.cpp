/*
 * Lets the user place, edit and select delay taps on a zoomable time line. TapSelectorFrame is the
 * window onto it: it stretches and shifts a TapSelector behind itself, and shares its two view
 * values with the TapSelectorOverview, whose drags therefore zoom and scroll. The TapSelector
 * holds one column per tap, with a slider for each lane and a handle whose position is the delay.
 * Edits go to the processor's parameters, and changes come back through juce::Value listeners, so
 * guard flags keep a write from echoing. The selected tap lives in the editor; view, lane and
 * selection are also kept in the processor's state tree.
 */
#include "fervaline_TapSelector.h"
#include "fervaline_DelayDesignerAudioProcessorEditor.h"
#include "fervaline_TapSyncGrid.h"

#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

namespace fervaline
{

using P = DelayDesignerAudioProcessor;

namespace
{
    const juce::Path& getIcon (int index)
    {
        // Static because a reference is returned: it has to stay valid after the function ends.
        static const juce::Path none;

        if (auto* instances = PluginLookAndFeelInstances::getInstance())
            return instances->getIconSet().getShape (index);

        return none;
    }

    juce::String parameterId (const P& p, int index)
    {
        return juce::String (p.getParameterIDText (index));
    }

    /** A bubble in the editor pointing at the component, in the look's font and text colour,
        staying until deleted. */
    std::unique_ptr<juce::BubbleMessageComponent> makeBubble (juce::Component& editor, juce::Component& target)
    {
        auto bubble = std::make_unique<juce::BubbleMessageComponent> (150);
        // Added hidden; showAt() makes it visible later. The editor is just the parent, and the
        // caller's unique_ptr owns the bubble, so resetting that pointer takes it off the screen.
        editor.addChildComponent (*bubble);
        bubble->setLookAndFeel (&target.getLookAndFeel());
        return bubble;
    }

    void showBubbleText (juce::BubbleMessageComponent& bubble, juce::Component& target, const juce::String& text)
    {
        juce::AttributedString s;
        const auto colour = target.findColour (PluginLookAndFeel::foregroundColourId, true);

        if (auto* plugin = dynamic_cast<PluginLookAndFeel*> (&target.getLookAndFeel()))
            s.append (text, plugin->getDefaultFont(), colour);
        else
            s.append (text, colour);

        // The 0 means no timeout, and the two flags keep a click from removing the bubble and the
        // bubble from deleting itself, which would clash with its unique_ptr.
        bubble.showAt (&target, s, 0, false, false);
    }

    bool isFinite (double v) noexcept      { return std::isfinite (v); }
}

//==============================================================================
juce::Range<double> TapTimeLine::sanitiseRange (double left, double right) noexcept
{
    // A pair that fails a test is replaced as a whole by the default view instead of being
    // clamped. The tiny tolerance lets a range of exactly the minimum pass when the subtraction
    // rounds just below it.
    if (isFinite (left) && isFinite (right) && left >= 0.0 && right <= length
         && right - left >= minimumRange - 1.0e-9)
        return { left, right };

    return { defaultLeft, defaultRight };
}

//==============================================================================
TapSlider::TapSlider (P& p, int first, int second, int enable, bool isBipolar)
    : processor (p), firstParameter (first), secondParameter (second), enableParameter (enable), bipolar (isBipolar)
{
    auto& state = p.getParameterState();
    firstBinding = ParameterBinding (state, parameterId (p, first));

    // A negative second index means a single-value slider: secondBinding then stays empty, which
    // is why its pointers are tested before use elsewhere.
    if (second >= 0)
        secondBinding = ParameterBinding (state, parameterId (p, second));

    setSliderStyle (second >= 0 ? juce::Slider::TwoValueVertical : juce::Slider::LinearBarVertical);
    // The first parameter's range scales both ends of a two-value slider, so the second parameter
    // has to use the same range.
    const auto& r = firstBinding.range;
    setNormalisableRange ({ (double) r.start, (double) r.end, (double) r.interval, (double) r.skew });
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    getProperties().set ("thumbSize", 0);

    // referTo() makes the member share the parameter's value source, so a change from the host or
    // another control reaches valueChanged (juce::Value&).
    firstValue.referTo (p.getParameterAsValue (first));
    firstValue.addListener (this);

    if (second >= 0)
    {
        secondValue.referTo (p.getParameterAsValue (second));
        secondValue.addListener (this);
    }

    if (enable >= 0)
    {
        enableValue.referTo (p.getParameterAsValue (enable));
        enableValue.addListener (this);
    }

    // Takes over the current values at once, as the listeners report later changes and not the
    // state at construction.
    followParameters();
}

TapSlider::~TapSlider()
{
    // A slider without a second or enable parameter has not registered for those values; removing
    // a listener that was not added does nothing.
    firstValue.removeListener (this);
    secondValue.removeListener (this);
    enableValue.removeListener (this);
    bubble.reset();
}

void TapSlider::followParameters()
{
    // While this flag is set, valueChanged() returns early, so a value that came from the
    // parameter is not written back to it as an edit.
    const juce::ScopedValueSetter<bool> svs (following, true);

    if (isTwoValue())
        setMinAndMaxValues ((double) firstValue.getValue(), (double) secondValue.getValue(), juce::dontSendNotification);
    else
        setValue ((double) firstValue.getValue(), juce::dontSendNotification);

    repaint();
}

void TapSlider::valueChanged (juce::Value& v)
{
    // The enable parameter changes just the fill's strength, and during our own write the slider
    // already holds the new values; a repaint is enough in both cases. Otherwise the change came
    // from elsewhere and the slider has to follow.
    if (v.refersToSameSourceAs (enableValue) || writing)
        repaint();
    else
        followParameters();
}

juce::String TapSlider::getBubbleText() const
{
    // Reads the parameter's own value and not the slider's position, so the text shows what the
    // parameter holds after the write.
    const auto first = firstBinding.value != nullptr ? firstBinding.value->load() : 0.0f;

    if (! isTwoValue())
        return juce::String::formatted ("%.1f", (double) first);

    const auto second = secondBinding.value != nullptr ? secondBinding.value->load() : 0.0f;
    return juce::String::formatted ("%.1f - %.1f", (double) first, (double) second);
}

void TapSlider::showBubble()
{
    auto* editor = findParentComponentOfClass<DelayDesignerAudioProcessorEditor>();

    // Outside the plugin's editor there is nothing to hang the bubble on, so none is shown.
    if (editor == nullptr)
        return;

    if (bubble == nullptr)
        bubble = makeBubble (*editor, *this);

    showBubbleText (*bubble, *this, getBubbleText());
}

void TapSlider::startedDragging()
{
    showBubble();

    // A two-value drag can change both parameters, so a gesture is opened on both.
    // stoppedDragging() closes the same set; begin and end have to stay paired for the host.
    for (auto* b : { &firstBinding, &secondBinding })
        if (b->parameter != nullptr)
            b->parameter->beginChangeGesture();
}

void TapSlider::stoppedDragging()
{
    bubble.reset();

    for (auto* b : { &firstBinding, &secondBinding })
        if (b->parameter != nullptr)
            b->parameter->endChangeGesture();
}

void TapSlider::valueChanged()
{
    if (following)
        return;

    // Both ends are taken first: the first write is heard back at once and would otherwise set
    // the bar's other end to the parameter's old value.
    {
        // With writing set, the change heard back from the parameter leads to a repaint instead of
        // followParameters().
        const juce::ScopedValueSetter<bool> svs (writing, true);

        if (isTwoValue())
        {
            const auto low = getMinValue(), high = getMaxValue();
            firstBinding.setValue ((float) low);
            secondBinding.setValue ((float) high);
        }
        else
        {
            firstBinding.setValue ((float) getValue());
        }
    }

    repaint();

    // The bubble exists during a drag; calling showBubble() again refreshes its text. Changes
    // without a drag open none.
    if (bubble != nullptr)
        showBubble();
}

juce::Rectangle<int> TapSlider::getFillArea()
{
    const auto bw = getWidth(), bh = getHeight();
    // The same x as the track in paint(). In the 4 pixel wide bounds that TapSelectorItem gives,
    // it comes to 4 / 4 - 1 = 0, so the bar fills the width.
    const auto x = bw / 4 - 1;

    if (isTwoValue())
    {
        const auto low = juce::roundToInt (valueToProportionOfLength (getMinValue()) * bh);
        const auto high = juce::roundToInt (valueToProportionOfLength (getMaxValue()) * bh);
        // Proportions count from the bottom, pixels from the top. At a height of 100, ends at 0.2
        // and 0.7 become 20 and 70, so the bar starts at 30 and is 50 high.
        return { x, bh - juce::jmax (low, high), 4, std::abs (high - low) };
    }

    const auto y = juce::roundToInt (valueToProportionOfLength (getValue()) * bh);

    if (! bipolar)
        return { x, bh - y, 4, y };

    // From the middle to the value, at least 2 pixels so that the centre shows.
    auto top = juce::jmin (bh / 2, bh - y), bottom = juce::jmax (bh / 2, bh - y);

    if (bottom - top < 2)
    {
        top = bh / 2 - 1;
        bottom = top + 2;
    }

    return { x, top, 4, bottom - top };
}

void TapSlider::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::Slider::trackColourId));
    g.fillRect (getWidth() / 4 - 1, 0, 4, getHeight());

    auto fill = findColour (PluginLookAndFeel::accentColourId);

    // A switched-off section is drawn at half strength but stays editable. Pan and level pass -1
    // as enable index and keep the full colour.
    if (enableParameter >= 0 && ! ((float) enableValue.getValue() > 0.0f))
        fill = fill.withMultipliedAlpha (0.5f);

    g.setColour (fill);
    g.fillRect (getFillArea());
}

//==============================================================================
TapSelectorDragger::TapSelectorDragger (DelayDesignerAudioProcessorEditor& e, P& p, int t)
    : editor (e), processor (p), tapIndex (t)
{
}

TapSelectorDragger::~TapSelectorDragger()
{
    // The handle may be destroyed in the middle of a drag; the host must still get the end of the
    // gesture.
    endGesture();
    bubble.reset();
}

juce::String TapSelectorDragger::getBubbleText() const
{
    return juce::String::formatted ("%.0f ms", (double) processor.getTapDelaySeconds (tapIndex) * 1000.0);
}

void TapSelectorDragger::showBubble()
{
    if (bubble == nullptr)
    {
        // Made once and kept until it is reset, so entering and then pressing the handle share one
        // bubble.
        bubble = makeBubble (editor, *this);
        updateBubble();
    }
}

void TapSelectorDragger::updateBubble()
{
    if (bubble != nullptr)
        showBubbleText (*bubble, *this, getBubbleText());
}

juce::RangedAudioParameter* TapSelectorDragger::getDelayParameter() const
{
    // A tap has two delay parameters, and the sync switch decides which of them is in use: the
    // synced index or the free time.
    const auto synced = processor.getParameterValue (P::syncIndex)->load() > 0.0f;
    const auto role = synced ? P::delayIndex : P::delayMS;
    return processor.getParameterState().getParameter (parameterId (processor, P::getTapParameterIndex (tapIndex, role)));
}

void TapSelectorDragger::endGesture()
{
    // Reached from mouseUp, the double-click and the destructor; the flag makes sure that a
    // gesture is closed once and that a plain click closes none.
    if (! gestureOpen)
        return;

    gestureOpen = false;

    // Both: the sync mode can change while the button is held.
    for (auto role : { P::delayIndex, P::delayMS })
        if (auto* parameter = processor.getParameterState().getParameter (parameterId (processor, P::getTapParameterIndex (tapIndex, role))))
            parameter->endChangeGesture();
}

void TapSelectorDragger::mouseEnter (const juce::MouseEvent&)   { showBubble(); }
void TapSelectorDragger::mouseExit (const juce::MouseEvent&)    { bubble.reset(); }

void TapSelectorDragger::mouseDown (const juce::MouseEvent&)
{
    // Pressing the handle selects its tap even if no drag follows.
    editor.setSelectedTap (tapIndex);
    showBubble();
}

void TapSelectorDragger::mouseDrag (const juce::MouseEvent& e)
{
    auto* selector = findParentComponentOfClass<TapSelector>();

    if (selector == nullptr)
        return;

    // One gesture from the first move to the button's release, so the host records one change.
    if (! gestureOpen)
    {
        gestureOpen = true;

        for (auto role : { P::delayIndex, P::delayMS })
            if (auto* parameter = processor.getParameterState().getParameter (parameterId (processor, P::getTapParameterIndex (tapIndex, role))))
                parameter->beginChangeGesture();
    }

    // Measured in the selector and not in the handle, because the handle moves along with the drag
    // and its own coordinates would shift under the mouse.
    const auto x = e.getEventRelativeTo (selector).getPosition().x;
    const auto w = getWidth();
    const auto span = juce::jmax (1, selector->getWidth() - w);
    // The inverse of TapSelector::timeToX() for the handle's centre. With a selector 1040 wide and
    // a handle 40 wide, span is 1000, and x = 520 gives 500 / 1000, half of the time line.
    processor.setTapDelaySeconds (tapIndex, (float) ((double) (x - w / 2) / span * TapTimeLine::length));
    updateBubble();
}

void TapSelectorDragger::mouseUp (const juce::MouseEvent&)
{
    bubble.reset();
    endGesture();
}

void TapSelectorDragger::mouseDoubleClick (const juce::MouseEvent&)
{
    // The bubble and the gesture are finished first, before the tap is switched off and its column
    // disappears from under the mouse.
    bubble.reset();
    endGesture();
    // This deletes nothing: the column only hides, so the handle outlives the call.
    processor.getParameterAsValue (P::getTapParameterIndex (tapIndex, P::tapEnable)).setValue (0.0f);
}

void TapSelectorDragger::paint (juce::Graphics& g)
{
    g.setColour (findColour (PluginLookAndFeel::accentColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    g.setColour (findColour (PluginLookAndFeel::foregroundColourId));

    if (auto* plugin = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
        g.setFont (plugin->getDefaultFont().withHeight (13.0f));
    else
        g.setFont (13.0f);

    g.drawText (juce::String (tapIndex + 1), getLocalBounds(), juce::Justification::centred, false);
}

void TapSelectorDragger::moved()
{
    updateBubble();
}

//==============================================================================
TapSelectorItem::TapSelectorItem (DelayDesignerAudioProcessorEditor& e, P& p, int t)
    : editor (e), processor (p), tapIndex (t),
      cutoff (p, P::getTapParameterIndex (t, P::lowcut), P::getTapParameterIndex (t, P::highcut), P::getTapParameterIndex (t, P::filterEnable), false),
      resonance (p, P::getTapParameterIndex (t, P::resonance), -1, P::getTapParameterIndex (t, P::filterEnable), false),
      transpose (p, P::getTapParameterIndex (t, P::transpose), -1, P::getTapParameterIndex (t, P::transposeEnable), true),
      pan (p, P::getTapParameterIndex (t, P::pan), -1, -1, true),
      level (p, P::getTapParameterIndex (t, P::level), -1, -1, false),
      sliders { &cutoff, &resonance, &transpose, &pan, &level },
      handle (e, p, t)
{
    // The column's empty sides are the time line's: a double-click there adds a tap.
    setInterceptsMouseClicks (false, true);

    for (auto* s : sliders)
    {
        // Added hidden: the five lanes share one place, and showLane() reveals one of them. The
        // handle below is visible in all lanes.
        addChildComponent (*s);
        s->addListener (this);
    }

    addAndMakeVisible (handle);
}

TapSelectorItem::~TapSelectorItem()
{
    for (auto* s : sliders)
        s->removeListener (this);
}

void TapSelectorItem::showLane (int newLane)
{
    // Hiding before showing also works when the lane stays the same, since the slider is made
    // visible again at once. An index outside the range is moved to the nearest lane.
    sliders[(size_t) lane]->setVisible (false);
    lane = juce::jlimit (0, numLanes - 1, newLane);
    sliders[(size_t) lane]->setVisible (true);
}

void TapSelectorItem::resized()
{
    auto r = getLocalBounds();
    // The handle takes the bottom 20 pixels at the column's full width, which the drag arithmetic
    // in mouseDrag() relies on; 4 pixels separate it from the sliders.
    handle.setBounds (r.removeFromBottom (20));
    r.removeFromBottom (4);

    for (auto* s : sliders)
        s->setBounds (r.withSizeKeepingCentre (4, r.getHeight()));
}

void TapSelectorItem::colourSliders()
{
    for (int i = 0; i < numLanes; ++i)
        sliders[(size_t) i]->setColour (PluginLookAndFeel::accentColourId, DelayDesignerAudioProcessorEditor::getTapColour (*this, i));
}

void TapSelectorItem::sliderValueChanged (juce::Slider*)
{
    // Editing a slider selects its tap. followParameters() sends no notification, so a parameter
    // moved by the host does not change the selection.
    editor.setSelectedTap (tapIndex);
}

//==============================================================================
TapSelector::TapSelector (DelayDesignerAudioProcessorEditor& e, P& p)
    : editor (e), processor (p)
{
    // A column exists for each tap from the start; switching a tap on or off changes visibility
    // and creates or deletes nothing.
    for (int t = 0; t < P::numTaps; ++t)
        addChildComponent (items.add (new TapSelectorItem (e, p, t)));

    layoutItems();
    showLane (0);

    for (int i = 0; i < P::numParameters; ++i)
    {
        // The copy shares the parameter's source but has its own listener list, so it has to be
        // kept for as long as changes are to be heard.
        auto* v = parameterValues.add (new juce::Value (p.getParameterAsValue (i)));
        v->addListener (this);
    }

    selectedTap.referTo (e.getSelectedTapValue());
    selectedTap.addListener (this);
}

TapSelector::~TapSelector()
{
    for (auto* v : parameterValues)
        v->removeListener (this);

    selectedTap.removeListener (this);
}

int TapSelector::timeToX (double seconds) const
{
    // Gives the centre of a column. Half a column is kept free at both ends, so time 0 lies at
    // itemWidth / 2 and the end of the line at the width less itemWidth / 2.
    return juce::roundToInt ((getWidth() - itemWidth) * seconds / TapTimeLine::length + itemWidth / 2);
}

double TapSelector::xToTime (double x) const
{
    // Undoes timeToX(). The lower limit of 1 avoids a division by zero while the component is no
    // wider than a column.
    return (x - itemWidth / 2) / juce::jmax (1, getWidth() - itemWidth) * TapTimeLine::length;
}

void TapSelector::layoutItems()
{
    const auto h = getHeight();

    for (int t = 0; t < items.size(); ++t)
    {
        auto* item = items.getUnchecked (t);
        // Hidden columns are positioned as well, so a tap that is switched on appears in its
        // place.
        item->setVisible (processor.isTapEnabled (t));
        const auto c = timeToX (processor.getTapDelaySeconds (t));
        item->setBounds (c - itemWidth / 2, 20, itemWidth, juce::jmax (0, h - 20));
    }
}

void TapSelector::showLane (int lane)
{
    for (auto* item : items)
        item->showLane (lane);
}

bool TapSelector::addTapAt (int x)
{
    for (int t = 0; t < P::numTaps; ++t)
    {
        // Takes the lowest tap that is off: with taps 0 and 1 in use, the new one is index 2,
        // labelled 3 on its handle. If none is free, nothing changes and the result is false.
        if (processor.isTapEnabled (t))
            continue;

        processor.getParameterAsValue (P::getTapParameterIndex (t, P::tapEnable)).setValue (1.0f);
        processor.setTapDelaySeconds (t, (float) xToTime (x));
        editor.setSelectedTap (t);
        return true;
    }

    return false;
}

juce::Array<int> TapSelector::getTickPositions() const
{
    juce::Array<int> ticks;
    const auto w = getWidth();

    if (w <= itemWidth)
        return ticks;

    auto value = [this] (int index) { return processor.getParameterValue (index)->load(); };

    if (! (value (P::syncIndex) > 0.0f))
    {
        // Free mode: a tick at each quarter of a second, both ends included. Multiplying n avoids
        // the rounding error that repeated adding would build up.
        for (int n = 0; n * 0.25 <= TapTimeLine::length; ++n)
            ticks.add (timeToX (n * 0.25));

        return ticks;
    }

    const auto position = processor.getLastPosition();
    // The fraction is applied to a bar of timeSigNumerator beats: a fraction of 0.25 at 120 bpm in
    // 4/4 gives 0.25 * 0.5 * 4 = 0.5 s.
    const auto stepLength = (double) TapSyncGrid::getGridFraction (juce::roundToInt (value (P::gridIndex)))
                              * (60.0 / position.bpm) * position.timeSigNumerator;

    // A step of no length, or one that would put more ticks on the line than it has pixels,
    // draws nothing (a fast tempo on a fine grid).
    if (! (stepLength > 0.0) || ! std::isfinite (stepLength) || TapTimeLine::length / stepLength > (double) w)
        return ticks;

    const auto swing = (double) value (P::swingIndex) / 100.0;

    for (int n = 0;; ++n)
    {
        // Swing moves the odd ticks and leaves the even ones. With steps of 0.5 s, 50 % puts tick
        // 1 at 0.5 s, the straight place, and 75 % at 0.75 s. The first tick sits at the shortest
        // allowed delay instead of at 0.
        const auto s = juce::jmax ((double) DelayTap::minimumDelaySeconds,
                                   (n % 2 == 1) ? (n - 1) * stepLength + 2.0 * swing * stepLength : n * stepLength);
        const auto x = (w - itemWidth) * (s / TapTimeLine::length) + itemWidth / 2;

        // Ends the otherwise open loop; a positive step, checked above, makes sure that this point
        // is reached.
        if (x > w)
            break;

        ticks.add ((int) x);
    }

    return ticks;
}

void TapSelector::paint (juce::Graphics& g)
{
    g.setColour (findColour (PluginLookAndFeel::faintLineColourId, true));
    const auto clip = g.getClipBounds();
    const auto top = getHeight() - 10;

    // When zoomed in, the selector is far wider than the visible part, so ticks outside the clip
    // are skipped.
    for (auto x : getTickPositions())
        if (x >= clip.getX() - 1 && x <= clip.getRight())
            g.fillRect (x, top, 1, 10);
}

void TapSelector::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The position is in the zoomed selector's own coordinates, which is what xToTime() expects.
    addTapAt (e.getPosition().x);
}

//==============================================================================
TapSelectorOverview::TapSelectorOverview (DelayDesignerAudioProcessorEditor& e, P& p,
                                          const juce::Value& left, const juce::Value& right)
    : editor (e), processor (p)
{
    // Shares the frame's value sources, so a drag here moves the frame's view and a change made
    // there repaints the overview.
    viewLeft.referTo (left);
    viewRight.referTo (right);
    viewLeft.addListener (this);
    viewRight.addListener (this);
}

TapSelectorOverview::~TapSelectorOverview()
{
    viewLeft.removeListener (this);
    viewRight.removeListener (this);
}

TapSelectorOverview::DragMode TapSelectorOverview::getDragModeAt (int x) const
{
    const auto w = getWidth();
    const auto xl = (int) (w * (double) viewLeft.getValue() / TapTimeLine::length);
    const auto xr = (int) (w * (double) viewRight.getValue() / TapTimeLine::length);

    // The edges win over the middle, and the left edge is tested first. With edges at 50 and 150,
    // 45 to 55 takes the left one, 145 to 155 the right one, and 56 to 144 moves the whole range.
    if (std::abs (x - xl) < 6)  return leftEdge;
    if (std::abs (x - xr) < 6)  return rightEdge;
    if (xl < x && x < xr)       return wholeRange;
    return none;
}

void TapSelectorOverview::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (juce::Colours::white.withMultipliedAlpha (0.15f));

    const auto xl = (int) (w * (double) viewLeft.getValue() / TapTimeLine::length);
    const auto xr = (int) (w * (double) viewRight.getValue() / TapTimeLine::length);
    g.setColour (juce::Colours::white.withMultipliedAlpha (0.25f));
    // At least one pixel wide, so that a narrow view can still be seen.
    g.fillRect (xl, 0, juce::jmax (1, xr - xl), h);

    g.setColour (findColour (PluginLookAndFeel::accentColourId));

    for (int t = 0; t < P::numTaps; ++t)
        if (processor.isTapEnabled (t))
            g.fillRect ((int) (processor.getTapDelaySeconds (t) / TapTimeLine::length * w), 0, 1, h);
}

void TapSelectorOverview::updateCursor (int x)
{
    setMouseCursor (getDragModeAt (x) != none ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void TapSelectorOverview::mouseMove (const juce::MouseEvent& e)
{
    updateCursor (e.getPosition().x);
}

void TapSelectorOverview::mouseDrag (const juce::MouseEvent& e)
{
    // The mode is chosen once the mouse has moved more than 3 pixels, judged by where the button
    // went down. The start values are kept because the distance below counts from the start of the
    // drag, not from the last move.
    if (dragMode == none && e.getDistanceFromDragStart() > 3)
    {
        dragMode = getDragModeAt (e.getMouseDownX());
        dragStartLeft = viewLeft.getValue();
        dragStartRight = viewRight.getValue();
    }

    auto d = e.getDistanceFromDragStartX() / (double) juce::jmax (1, getWidth()) * TapTimeLine::length;

    switch (dragMode)
    {
        case leftEdge:
            // The left edge stops at 0 and at the minimum range before the right edge, so the view
            // can't be closed or turned round.
            viewLeft = juce::jmax (0.0, juce::jmin (dragStartLeft + d, dragStartRight - TapTimeLine::minimumRange));
            break;

        case rightEdge:
            viewRight = juce::jmin (TapTimeLine::length, juce::jmax (dragStartRight + d, dragStartLeft + TapTimeLine::minimumRange));
            break;

        case wholeRange:
            // The shift is limited, not the edges, so the range keeps its width: from 1 to 3 s, a
            // drag of -1.5 s is cut to -1 and gives 0 to 2 s.
            d = d < 0.0 ? juce::jmax (d, -dragStartLeft) : juce::jmin (d, TapTimeLine::length - dragStartRight);

            // The far side first, so that the range never turns inside out on the way.
            if (d > 0.0)
            {
                viewRight = dragStartRight + d;
                viewLeft = dragStartLeft + d;
            }
            else
            {
                viewLeft = dragStartLeft + d;
                viewRight = dragStartRight + d;
            }
            break;

        case none:
            break;
    }
}

void TapSelectorOverview::mouseUp (const juce::MouseEvent& e)
{
    dragMode = none;
    updateCursor (e.getPosition().x);
}

//==============================================================================
const juce::Identifier TapSelectorFrame::selectedTapProperty ("selectedTap");
// These names are keys in the processor's state tree, written by storeView() and read by
// restoreView(); after a rename, a stored view would no longer be found.
const juce::Identifier TapSelectorFrame::viewLeftProperty ("viewLeft");
const juce::Identifier TapSelectorFrame::viewRightProperty ("viewRight");
const juce::Identifier TapSelectorFrame::viewModeProperty ("viewMode");

TapSelectorFrame::TapSelectorFrame (DelayDesignerAudioProcessorEditor& e, P& p)
    : editor (e), processor (p),
      viewLeft (new ImmediateValueSource (TapTimeLine::defaultLeft)), viewRight (new ImmediateValueSource (TapTimeLine::defaultRight)),
      selector (e, p), overview (e, p, viewLeft, viewRight)
{
    setInterceptsMouseClicks (false, true);
    // Added first so that it lies beneath the toolbar's controls: its bounds take the frame's full
    // height, the top strip included.
    addAndMakeVisible (selector);
    addAndMakeVisible (overview);

    tapBox = std::make_unique<juce::ComboBox>();

    // Item IDs start at 1 because a ComboBox uses 0 for no selection. The item's index, ID less
    // one, is the tap index used elsewhere.
    for (int t = 1; t <= P::numTaps; ++t)
        tapBox->addItem (juce::String::formatted ("Tap %d", t), t);

    tapBox->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*tapBox);
    tapBox->addListener (this);

    delayLabel = std::make_unique<juce::Label>();
    addAndMakeVisible (*delayLabel);

    // The order must match the sliders array in TapSelectorItem, as a button's index is used
    // directly as the lane.
    for (auto* text : { "Cutoff", "Resonance", "Transpose", "Pan", "Level" })
    {
        auto* b = laneButtons.add (new IconButton (text, juce::Path(), true, 2));
        addAndMakeVisible (b);
        b->addListener (this);
    }

    laneButtons[0]->setToggleState (true, juce::dontSendNotification);

    for (int i = 0; i < P::numParameters; ++i)
    {
        auto* v = parameterValues.add (new juce::Value (p.getParameterAsValue (i)));
        v->addListener (this);
    }

    selectedTap.referTo (e.getSelectedTapValue());
    selectedTap.addListener (this);

    // Runs before the two view listeners are added, so restoring the range does not call back for
    // each end. storeView() afterwards writes the resulting view in one go.
    restoreView();

    viewLeft.addListener (this);
    viewRight.addListener (this);
    storeView();
    processor.addChangeListener (this);
}

TapSelectorFrame::~TapSelectorFrame()
{
    processor.removeChangeListener (this);
    // Saves the last view while the values it reads are still alive, so that a newly opened editor
    // can start from it.
    storeView();

    viewLeft.removeListener (this);
    viewRight.removeListener (this);
    selectedTap.removeListener (this);

    for (auto* v : parameterValues)
        v->removeListener (this);

    for (auto* b : laneButtons)
        b->removeListener (this);

    tapBox->removeListener (this);
}

void TapSelectorFrame::restoreView()
{
    // Nothing is written back until all four are read.
    const juce::ScopedValueSetter<bool> svs (restoring, true);
    const auto state = processor.getParameterState().state;

    if (state.hasProperty (selectedTapProperty))
        editor.setSelectedTap (DelayDesignerAudioProcessorEditor::toTapIndex (state[selectedTapProperty]));

    // Called directly because setting the tap that is already selected sends no change. This is
    // also what first creates the enable button and fills the delay label.
    valueChanged (selectedTap);

    if (state.hasProperty (viewLeftProperty) || state.hasProperty (viewRightProperty))
    {
        // If one end is missing it gets its default, and the pair is then checked together, so a
        // damaged state falls back to the default view.
        const auto range = TapTimeLine::sanitiseRange (state.getProperty (viewLeftProperty, TapTimeLine::defaultLeft),
                                                       state.getProperty (viewRightProperty, TapTimeLine::defaultRight));
        viewLeft = range.getStart();
        viewRight = range.getEnd();
    }

    if (state.hasProperty (viewModeProperty))
    {
        const auto& mode = state[viewModeProperty];
        // The stored value may be of any type. A double that is infinite or not a number can't be
        // cast to int, so it becomes -1 and fails the range test below.
        const auto k = mode.isDouble() && ! std::isfinite ((double) mode) ? -1 : (int) mode;

        // The notification is needed: it runs buttonClicked(), which switches the selector's lane
        // and clears the other buttons.
        if (juce::isPositiveAndBelow (k, TapSelectorItem::numLanes))
            laneButtons[k]->setToggleState (true, juce::sendNotification);
    }
}

void TapSelectorFrame::storeView()
{
    if (restoring)
        return;

    // Without undo: where the user looks is no edit.
    auto state = processor.getParameterState().state;
    const auto range = getVisibleRange();
    // A ValueTree copy refers to the same data, so setting properties on the local variable
    // changes the processor's state.
    state.setProperty (viewLeftProperty, range.getStart(), nullptr);
    state.setProperty (viewRightProperty, range.getEnd(), nullptr);
    state.setProperty (selectedTapProperty, editor.getSelectedTap(), nullptr);
    state.setProperty (viewModeProperty, lane, nullptr);
}

juce::Range<double> TapSelectorFrame::getVisibleRange() const
{
    return TapTimeLine::sanitiseRange (viewLeft.getValue(), viewRight.getValue());
}

void TapSelectorFrame::setVisibleRange (double left, double right)
{
    const auto range = TapTimeLine::sanitiseRange (left, right);
    viewLeft = range.getStart();
    viewRight = range.getEnd();
}

void TapSelectorFrame::rebuildTapEnableButton()
{
    if (tapEnableButton != nullptr)
        removeChildComponent (tapEnableButton.get());

    // A ParamButton is tied to its parameter when it is constructed, so a new selection needs a
    // new button. resized() then gives it its place.
    tapEnableButton = std::make_unique<ParamButton> (juce::String(), getIcon (18), false, processor,
                                                     P::getTapParameterIndex (editor.getSelectedTap(), P::tapEnable), 1.0f, true);
    addAndMakeVisible (*tapEnableButton);
    resized();
}

void TapSelectorFrame::colourLaneButtons()
{
    for (int i = 0; i < laneButtons.size(); ++i)
    {
        const auto colour = DelayDesignerAudioProcessorEditor::getTapColour (*this, i);
        laneButtons[i]->setColour (PluginLookAndFeel::accentColourId, colour);
        laneButtons[i]->setColour (PluginLookAndFeel::faintForegroundColourId, colour.withMultipliedAlpha (0.5f));
    }
}

void TapSelectorFrame::comboBoxChanged (juce::ComboBox* box)
{
    // The index is -1 while nothing is chosen, which must not reach the editor as a tap.
    if (box == tapBox.get() && tapBox->getSelectedItemIndex() >= 0)
        editor.setSelectedTap (tapBox->getSelectedItemIndex());
}

void TapSelectorFrame::buttonClicked (juce::Button* b)
{
    const auto index = laneButtons.indexOf (dynamic_cast<IconButton*> (b));

    // Clicks from buttons that are not lane buttons end here: a failed cast gives null, which is
    // not in the list.
    if (index < 0)
        return;

    // The group's exclusive choice is made by hand, without notifications, so this method does not
    // call itself. Clicking the active lane leaves it on.
    for (auto* other : laneButtons)
        other->setToggleState (false, juce::dontSendNotification);

    b->setToggleState (true, juce::dontSendNotification);
    lane = index;
    selector.showLane (index);
    storeView();
}

void TapSelectorFrame::valueChanged (juce::Value& v)
{
    // A moved view changes the zoom and the stored range but no tap, so the tap's controls are
    // left alone.
    if (v.refersToSameSourceAs (viewLeft) || v.refersToSameSourceAs (viewRight))
    {
        resized();
        storeView();
        return;
    }

    const auto tap = editor.getSelectedTap();
    tapBox->setSelectedItemIndex (tap, juce::sendNotificationAsync);
    delayLabel->setText (juce::String::formatted ("%d ms", (int) (processor.getTapDelaySeconds (tap) * 1000.0f)), juce::dontSendNotification);
    repaint();

    // The enable button is replaced for a new selection but not for a parameter change, which
    // would rebuild it needlessly during automation or a drag.
    if (v.refersToSameSourceAs (selectedTap))
    {
        rebuildTapEnableButton();
        storeView();
    }
}

void TapSelectorFrame::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The tempo moved the synced taps and the grid's ticks.
    selector.layoutItems();
    selector.repaint();
    overview.repaint();
    // Passing a parameter's value, not the selection, refreshes the delay label without rebuilding
    // the enable button.
    valueChanged (*parameterValues.getFirst());
}

void TapSelectorFrame::resized()
{
    const auto w = getWidth();
    const auto left = (double) viewLeft.getValue(), right = (double) viewRight.getValue();

    // A range turned inside out for a moment (one end written before the other) is skipped.
    if (right - left > 0.0 && std::isfinite (left) && std::isfinite (right))
    {
        // The selector is made wide enough for the visible range to fill the frame, then shifted
        // left. A view of a quarter of the line that starts at its middle, in a frame 600 wide,
        // gives a width of 2400 and an x of -1200.
        const auto zoomedWidth = TapTimeLine::length / (right - left) * w;
        selector.setBounds ((int) (-(left / TapTimeLine::length) * zoomedWidth), 0, (int) zoomedWidth, getHeight());
    }

    auto top = getLocalBounds().removeFromTop (topHeight).reduced (2);

    if (tapEnableButton != nullptr)
        tapEnableButton->setBounds (top.removeFromLeft (top.getHeight()));

    top.removeFromLeft (5);
    tapBox->setBounds (top.removeFromLeft (75));
    top.removeFromLeft (5);
    delayLabel->setBounds (top.removeFromLeft (75));

    overview.setBounds (top.removeFromRight (175).expanded (0, 4));

    // Runs backwards because the slices come off the right side; the first lane's button thus ends
    // up leftmost.
    for (int i = laneButtons.size(); --i >= 0;)
        laneButtons[i]->setBounds (top.removeFromRight (laneButtons[i]->getPreferredWidth()));
}

void TapSelectorFrame::paint (juce::Graphics& g)
{
    g.setColour (findColour (PluginLookAndFeel::foregroundColourId, true).withMultipliedAlpha (0.75f));

    if (auto* plugin = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
        g.setFont (plugin->getDefaultFont());

    const auto strip = getLocalBounds().removeFromBottom (13);
    // Uses the checked range, so the two labels show usable times even while one end has been
    // written and the other has not.
    const auto range = getVisibleRange();
    g.drawText (juce::String::formatted ("%d ms", (int) (range.getStart() * 1000.0)), strip, juce::Justification::bottomLeft, false);
    g.drawText (juce::String::formatted ("%d ms", (int) (range.getEnd() * 1000.0)), strip, juce::Justification::bottomRight, false);
}

} // namespace fervaline

/*
 * Splits one time into fields and turns drags and typed digits on a field back into a new time.
 * Both start from a snapshot that the field takes of the owner's time; the field works out a value
 * for its own part and passes the result to setTime, which stores it, calls timeChanged and then
 * hands fresh texts to the fields. beginChange and endChange bracket each drag and each commit.
 * The set of fields depends on the time format and is rebuilt in paint, so a pointer to a field
 * does not outlive a format change.
 */
#include "TimeCodeComponent.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

#include <thread>

namespace
{
    // Pixels between neighbouring fields; paint centres the separators in this gap.
    constexpr int fieldGap = 6;

    // Keeps the digits only, so a sign is lost: "-05" gives 5. Text without digits gives 0.
    int getIntegerValue (const juce::String& s)
    {
        return s.retainCharacters ("0123456789").getIntValue();
    }
}

//==============================================================================
TimeCodeComponent::TimeCodeComponent (const juce::String& componentName, fervaline_engine::Edit& e, bool relative,
                                      bool negatives, bool background, fervaline_engine::TimeDisplayFormat format)
    : juce::Component (componentName),
      font (juce::Font (juce::Font::getDefaultMonospacedFontName(), 15.0f, juce::Font::plain).withHorizontalScale (0.96f)),
      edit (e),
      timeFormat (format),
      isRelative (relative),
      allowsNegative (negatives),
      drawsBackground (background)
{
    setSize (130, 26);

    // The fields take the focus when clicked, never as the window's first focusable component.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // setSize has already called resized once with no fields, so the fields built here are laid
    // out by a second call.
    rebuildSubPartsIfNeeded();
}

TimeCodeComponent::~TimeCodeComponent() = default;

//==============================================================================
void TimeCodeComponent::setTime (double newTime, bool notify)
{
    if (! allowsNegative)
        newTime = juce::jmax (0.0, newTime);

    // An unchanged time stops here, so a drag that stays within one step notifies nobody.
    if (newTime == time)
        return;

    time = newTime;

    // An override of timeChanged already reads the new time through getTime, but the fields still
    // hold their old texts until the refresh below.
    if (notify)
        timeChanged();

    refreshSubPartTexts();
}

void TimeCodeComponent::timeChanged()
{
    sendChangeMessage();
    repaint();
}

// Part indices run against the array order: with four fields, subParts[0] has part index 3. An
// index past either end gives null, which keyPressed uses to stop the arrow keys at the outer
// fields.
TimeCodeComponent::SubPartComponent* TimeCodeComponent::getSubPartForIndex (int partIndex) const noexcept
{
    for (auto* s : subParts)
        if (s->getPartIndex() == partIndex)
            return s;

    return nullptr;
}

juce::String TimeCodeComponent::getTooltip()
{
    // The suffix stays outside TRANS, so it is the same in each language.
    return TRANS ("Click to type in a new time, or drag to change this value") + "$timecodecomponent";
}

//==============================================================================
int TimeCodeComponent::getNumCells (int partIndex) const noexcept
{
    return fervaline_engine::getNumDisplayPartDigits (timeFormat, partIndex, allowsNegative);
}

int TimeCodeComponent::getMinimumValue (int partIndex) const
{
    // Bars and beats of a position start at 1; ticks (part 0), lengths and the other formats start
    // at 0.
    const bool countsFromOne = timeFormat == fervaline_engine::TimeDisplayFormat::barsBeats
                                 && ! isRelative && partIndex > 0;
    return countsFromOne ? 1 : 0;
}

int TimeCodeComponent::getMaximumValue (int partIndex) const
{
    // The limit is asked for at the shown time and tempo sequence, so it is fetched for each
    // commit and not stored.
    return fervaline_engine::getMaxDisplayPartValue (timeFormat, edit.getTempoSequence(), partIndex, isRelative, time);
}

double TimeCodeComponent::withPartSetTo (double t, int partIndex, int value) const
{
    return fervaline_engine::setTimeDisplayPart (timeFormat, t, edit.getTempoSequence(), partIndex, value, isRelative);
}

juce::String TimeCodeComponent::getPartText (int partIndex, double t) const
{
    std::array<juce::String, 4> parts;
    fervaline_engine::splitTimeIntoDisplayParts (timeFormat, edit.getTempoSequence(), isRelative, parts, t);
    return parts[(size_t) juce::jlimit (0, 3, partIndex)];
}

void TimeCodeComponent::refreshSubPartTexts()
{
    std::array<juce::String, 4> parts;
    fervaline_engine::splitTimeIntoDisplayParts (timeFormat, edit.getTempoSequence(), isRelative, parts, time);

    // setText ignores an equal text, so only the fields whose part changed are repainted.
    for (auto* s : subParts)
        s->setText (parts[(size_t) s->getPartIndex()]);
}

// Does nothing while the fields match the format. builtFormat starts at -1, so the constructor's
// call builds the first set.
void TimeCodeComponent::rebuildSubPartsIfNeeded()
{
    if (builtFormat == (int) timeFormat)
        return;

    builtFormat = (int) timeFormat;
    subParts.clear();

    // Counts down so that the most significant part is added first and resized can lay the array
    // out from left to right. subParts owns the fields; the parent component only refers to them.
    for (int i = fervaline_engine::getNumDisplayParts (timeFormat); --i >= 0;)
        addAndMakeVisible (subParts.add (new SubPartComponent (*this, i)));

    // New fields have neither text nor bounds, and the size of this component has not changed, so
    // resized must be called by hand.
    refreshSubPartTexts();
    resized();
}

//==============================================================================
void TimeCodeComponent::paint (juce::Graphics& g)
{
    // setTimeFormat only stores the format, so the fields have to catch up before the separators
    // of the new format are drawn.
    rebuildSubPartsIfNeeded();

    if (drawsBackground)
        if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
            lookAndFeel->drawInsetBox (g, getLocalBounds(), true, false);

    g.setColour (::textColour);
    g.setFont (font);

    // Starts at 1 because no separator stands before the leftmost field. The box of 40 pixels from
    // x - 23 has its centre at x - 3, the middle of the 6 pixel gap.
    for (int i = 1; i < subParts.size(); ++i)
    {
        auto* s = subParts.getUnchecked (i);
        g.drawText (fervaline_engine::getDisplayPartSeparator (timeFormat, s->getPartIndex()),
                    s->getX() - 23, 0, 40, getHeight(), juce::Justification::centred, false);
    }
}

void TimeCodeComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    font.setHeight (juce::jmin (0.9f * (float) h, 0.15f * (float) w));

    const int numFields = subParts.size();
    int totalCells = 0;

    for (auto* s : subParts)
        totalCells += getNumCells (s->getPartIndex());

    totalCells = juce::jmax (1, totalCells);
    // At the default 130 by 26 the font is 19.5 high, so four fields share min (130 - 24 + 4, 97)
    // = 97 pixels.
    const int fieldArea = juce::jmin (w - fieldGap * numFields + 4, (int) (5.0f * font.getHeight()));

    juce::Array<int> widths;
    int sum = 0;

    for (auto* s : subParts)
    {
        // Each field gets a share by its digit count. With 2, 2, 2 and 3 digits, 97 pixels become
        // 22, 22, 22 and 32; the rounded sum is 98, which is why sum is used below and not
        // fieldArea.
        widths.add (juce::roundToInt (getNumCells (s->getPartIndex()) * fieldArea / (double) totalCells));
        sum += widths.getLast();
    }

    // Aligns the row to the right with one gap as margin: 130 - (98 + 18) - 6 starts it at 8.
    auto x = w - (sum + fieldGap * (numFields - 1)) - fieldGap;

    for (int i = 0; i < numFields; ++i)
    {
        subParts.getUnchecked (i)->setBounds (juce::Rectangle<int> (x, 1, widths[i], h - 2).getIntersection (getLocalBounds()));
        x += widths[i] + fieldGap;
    }
}

//==============================================================================
TimeCodeComponent::SubPartComponent::SubPartComponent (TimeCodeComponent& o, int index)
    : partIndex (index), owner (o)
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

TimeCodeComponent::SubPartComponent::~SubPartComponent()
{
    // A rebuild can delete a field whose repaint is still pending.
    cancelPendingUpdate();
}

void TimeCodeComponent::SubPartComponent::setText (const juce::String& newText)
{
    if (text != newText)
    {
        text = newText;
        // Several text changes before the message loop runs end in one repaint.
        triggerAsyncUpdate();
    }
}

void TimeCodeComponent::SubPartComponent::handleAsyncUpdate()
{
    repaint();
}

// Takes the base for the next drag or commit. It sets text without asking for a repaint, so the
// callers do that themselves.
void TimeCodeComponent::SubPartComponent::refreshFromOwner()
{
    text = owner.getPartText (partIndex, owner.time);
    dragStartTime = owner.time;
    dragStartValue = getIntegerValue (text);
}

void TimeCodeComponent::SubPartComponent::paint (juce::Graphics& g)
{
    if (hasKeyboardFocus (false))
        g.fillAll (yellow.withAlpha (isMouseButtonDown() ? 0.8f : 1.0f));

    g.setFont (owner.font);
    const auto w = getWidth(), h = getHeight();

    if (! isTyping)
    {
        g.setColour (::textColour);
        g.drawText (text, 0, 0, partIndex <= 1 ? w : w - 1, h,
                    partIndex <= 1 ? juce::Justification::centred : juce::Justification::centredRight, false);
        return;
    }

    // The typed digits stand in for the rightmost digits of the shown text.
    const auto typedWidth = owner.font.getStringWidth (typedText);
    g.setColour (glow);
    g.drawText (typedText, 0, 0, w - 1, h, juce::Justification::centredRight, false);
    g.setColour (::textColour);
    g.drawText (text.dropLastCharacters (typedText.length()), 0, 0, w - 1 - typedWidth - 1, h,
                juce::Justification::centredRight, false);
}

//==============================================================================
void TimeCodeComponent::SubPartComponent::mouseDown (const juce::MouseEvent&)
{
    // A press on a field that is being typed into drops the typed digits; nothing is committed.
    refreshFromOwner();
    owner.beginChange();
    typedText.clear();
    isTyping = false;
    repaint();
}

void TimeCodeComponent::SubPartComponent::mouseDrag (const juce::MouseEvent& e)
{
    std::this_thread::yield();

    const auto offset = e.getOffsetFromDragStart();
    // One step per 8 pixels, right and up counting as more: 16 right and 8 up give (16 + 8) / 8 =
    // 3. The division truncates towards zero, so 7 pixels either way change nothing.
    const auto steps = (offset.x - offset.y) / 8;
    // Each step is applied to the time at the press, not to the last result, so rounding cannot
    // add up during a long drag.
    owner.setTime (owner.withPartSetTo (dragStartTime, partIndex, dragStartValue + steps), true);
}

void TimeCodeComponent::SubPartComponent::mouseUp (const juce::MouseEvent&)
{
    owner.endChange();
    repaint();
}

//==============================================================================
bool TimeCodeComponent::SubPartComponent::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    auto digit = -1;

    if (code >= '0' && code <= '9')
        digit = code - '0';
    else if (code >= juce::KeyPress::numberPad0 && code <= juce::KeyPress::numberPad9)
        digit = code - juce::KeyPress::numberPad0;

    if (digit >= 0)
    {
        if (! isTyping)
        {
            isTyping = true;
            typedText.clear();
        }

        typedText << digit;

        // The oldest digit drops out once the field is full: in a field of three cells, typing 1,
        // 2, 3, 4 leaves "234".
        while (typedText.length() > owner.getNumCells (partIndex))
            typedText = typedText.substring (1);
    }
    else if (code == juce::KeyPress::backspaceKey)
    {
        // Deleting the last typed digit does not end typing; a commit then reads the shown text
        // alone.
        typedText = typedText.dropLastCharacters (1);
    }
    else if (code == juce::KeyPress::returnKey)
    {
        commit();
    }
    else if (code == juce::KeyPress::escapeKey)
    {
        // The first Escape discards the typed digits, the next one leaves the field.
        if (isTyping)
            endTyping();
        else
            giveAwayKeyboardFocus();
    }
    else if (code == '-' || code == juce::KeyPress::numberPadSubtract)
    {
        if (! owner.isRelative)
            return false;

        owner.setTime (-owner.time, true);
    }
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        // Part 0 is the rightmost field, so left means a higher index. At an outer field the key
        // is used up without a commit.
        const auto other = partIndex + (code == juce::KeyPress::leftKey ? 1 : -1);

        if (owner.getSubPartForIndex (other) != nullptr)
        {
            // With the commit done first, the neighbour takes its snapshot from the new time, and
            // this field's focusLost finds nothing left to commit.
            commit();
            moveFocusTo (other);
        }
    }
    else
    {
        return false;
    }

    repaint();
    return true;
}

void TimeCodeComponent::SubPartComponent::commit()
{
    if (! isTyping)
        return;

    // A format change while typing leaves this field behind; its digits go nowhere.
    if (owner.builtFormat != (int) owner.timeFormat)
    {
        endTyping();
        return;
    }

    // Typed digits replace as many from the right of the shown text: "045" with "7" typed reads
    // "047" and gives 47, which is then held within the part's limits.
    const auto value = juce::jlimit (owner.getMinimumValue (partIndex), owner.getMaximumValue (partIndex),
                                     getIntegerValue (text.dropLastCharacters (typedText.length()) + typedText));
    owner.beginChange();
    owner.setTime (owner.withPartSetTo (dragStartTime, partIndex, value), true);
    owner.endChange();
    endTyping();
}

// Leaves the owner's time alone, so calling it without a commit discards the input.
void TimeCodeComponent::SubPartComponent::endTyping()
{
    isTyping = false;
    typedText.clear();
    repaint();
}

void TimeCodeComponent::SubPartComponent::moveFocusTo (int otherPartIndex)
{
    if (auto* other = owner.getSubPartForIndex (otherPartIndex))
        other->grabKeyboardFocus();
}

void TimeCodeComponent::SubPartComponent::focusGained (FocusChangeType)
{
    // commit applies the typed digits to this snapshot, so it must be taken before the first key
    // arrives.
    refreshFromOwner();

    if (owner.time < 0.0)
        dragStartValue = -dragStartValue;

    isTyping = false;
    typedText.clear();
    repaint();
}

void TimeCodeComponent::SubPartComponent::focusLost (FocusChangeType)
{
    // Clicking or tabbing away therefore applies typed digits just as Return does.
    commit();
    repaint();
}

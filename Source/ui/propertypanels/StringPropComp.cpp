#include "StringPropComp.h"
#include "PropertyFonts.h"
#include "PropertyComp.h"
#include "../RenderingHelpers.h"
#include "../ColourVariables.h"

StringPropComp::StringPropComp (PropertyComp& r, bool multiLine, bool readOnly)
    : row (r), selectsAllOnFocus (! multiLine)
{
    setMultiLine (multiLine, true);
    setReturnKeyStartsNewLine (multiLine);
    setReadOnly (readOnly);
    setInputRestrictions (maxLength);
    setPopupMenuEnabled (! readOnly);
    setSelectAllWhenFocused (selectsAllOnFocus);
    setEscapeAndReturnKeysConsumed (true);
    addListener (this);
    applyColours();
}

StringPropComp::~StringPropComp()
{
    removeListener (this);
}

void StringPropComp::refresh()
{
    const auto text = row.getValue().toString();

    if (text != getText())
        setText (text, juce::dontSendNotification);
}

void StringPropComp::commit()
{
    const auto text = getText();

    if (isReadOnly() || text == row.getValue().toString())
        return;

    juce::Component::SafePointer<StringPropComp> self (this);
    PropertyComp::startUndoTimerForUserChange (*this);
    row.setValue (text);

    // The change may have rebuilt the panel and deleted this box.
    if (self != nullptr)
        refresh();
}

void StringPropComp::giveFocusToRowHolder()
{
    if (auto* holder = row.getParentComponent())
        if (holder->isShowing() && holder->getWantsKeyboardFocus())
            holder->grabKeyboardFocus();
}

void StringPropComp::textEditorReturnKeyPressed (juce::TextEditor&)
{
    juce::Component::SafePointer<StringPropComp> self (this);
    commit();

    if (self != nullptr)
        giveFocusToRowHolder();
}

void StringPropComp::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    setText (row.getValue().toString(), juce::dontSendNotification);
    giveFocusToRowHolder();
}

void StringPropComp::textEditorFocusLost (juce::TextEditor&)
{
    commit();
}

void StringPropComp::focusLost (FocusChangeType cause)
{
    juce::Component::SafePointer<StringPropComp> self (this);
    commit();

    if (self != nullptr)
        juce::TextEditor::focusLost (cause);
}

void StringPropComp::resized()
{
    setFont (getFontForEditorHeight (*this));
    applyFontToAllText (getFont());
    juce::TextEditor::resized();
}

void StringPropComp::lookAndFeelChanged()
{
    applyColours();
    juce::TextEditor::lookAndFeelChanged();
}

void StringPropComp::applyColours()
{
    // The box blends into its row: one colour behind, around and under it.
    const auto blend = containerBackground;

    for (auto id : { backgroundColourId, outlineColourId, focusedOutlineColourId, shadowColourId })
        setColour (id, blend);

    setColour (textColourId, textColour);
    setColour (highlightColourId, glowMedium);
    setColour (highlightedTextColourId, textColour);
    setColour (juce::CaretComponent::caretColourId, textColour);
}

/*
 * Joins a text field and two buttons to one countdown, so typing, Return and clearing reach
 * search() through countdownEnded() and not directly. Each start replaces the countdown that is
 * running, so a burst of typing gives one search. The text is read when the countdown ends, not
 * when it starts.
 */
#include "SearchBox.h"
#include "ColourVariables.h"
#include "PredefinedGraphics.h"

SearchBox::SearchBox()
    : searchButton ("search", textColour, textColour.brighter(), textColour.darker()),
      clearButton ("clear", textColour.withAlpha (0.6f), textColour, textColour.darker())
{
    auto& graphics = PredefinedGraphics::getInstance();
    searchButton.setShape (graphics.searchWithArrowShape, false, true, false);
    clearButton.setShape (graphics.crossShape, false, true, false);

    editor.addListener (this);
    editor.setSelectAllWhenFocused (true);
    editor.setInputRestrictions (maxTextLength);
    editor.setColour (juce::TextEditor::backgroundColourId, background);
    editor.setColour (juce::TextEditor::textColourId, textColour);
    editor.setColour (juce::TextEditor::outlineColourId, textColour.withAlpha (0.2f));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, textColour.withAlpha (0.2f));   // the caret shows the focus
    addAndMakeVisible (editor);
    addAndMakeVisible (searchButton);
    addAndMakeVisible (clearButton);

    // Drawn from their images: a repaint of a part (under a closing pop-up) gives the same edges.
    searchButton.setBufferedToImage (true);
    clearButton.setBufferedToImage (true);

    searchButton.setTriggeredOnMouseDown (true);
    searchButton.onClick = [this] { showSearchOptions (searchButton); };
    clearButton.onClick = [this] { clear(); };
}

SearchBox::~SearchBox()
{
    editor.removeListener (this);
}

void SearchBox::setText (const juce::String& text)
{
    editor.setText (text, true);
}

void SearchBox::focusField()
{
    // The field refuses the focus while idle, so it must accept it again before it can grab it.
    editor.setWantsKeyboardFocus (true);
    editor.grabKeyboardFocus();
}

void SearchBox::clear()
{
    // No change message is sent, as it would start the longer typing pause; the 1 ms countdown
    // brings the empty search instead.
    editor.setText ({}, false);
    searchCleared();
    startCountdown (1);
}

void SearchBox::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // This pointer turns null if escapePressed() deletes the box, so no member is touched after
    // that.
    const juce::Component::SafePointer<SearchBox> alive (this);
    escapePressed();

    if (alive != nullptr && editor.getText().isNotEmpty())
        clear();
}

void SearchBox::Field::mouseDown (const juce::MouseEvent& e)
{
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
    juce::TextEditor::mouseDown (e);
}

void SearchBox::Field::focusLost (FocusChangeType cause)
{
    setWantsKeyboardFocus (false);
    juce::TextEditor::focusLost (cause);
}

void SearchBox::countdownEnded()
{
    search (editor.getText());
}

void SearchBox::resized()
{
    auto r = getLocalBounds();
    // In a box 24 high the search button is 22 by 16 and the clear button 10 by 10.
    searchButton.setBounds (r.removeFromLeft (r.getHeight() + 6).reduced (4));
    clearButton.setBounds (r.removeFromRight (r.getHeight()).reduced (7));
    editor.setBounds (r.reduced (0, 2));
}

#pragma once

#include <fervaline_engine/utilities/fervaline_CountdownTimer.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    A search field: a text box of at most 100 characters with a clear button and a search button.
    Typing (re)starts a 150 ms countdown, Return a 1 ms one; when it ends (never sooner, however
    busy the machine), search() gets the text.
    The search button (on mouse-down) calls showSearchOptions() with itself as the target; the
    clear button empties the text and calls searchCleared(), then search() with the empty text.
    Escape calls escapePressed() first, which may delete the box; a box still there and not empty
    then clears as the clear button does.

    A base for the boxes that search something; message thread only.
*/
class SearchBox  : public juce::Component,
                   private juce::TextEditor::Listener,
                   private fervaline_engine::CountdownTimer
{
public:
    SearchBox();
    ~SearchBox() override;

    juce::String getText() const                    { return editor.getText(); }

    /** Sets the text as typing does (the search follows after the timer). */
    void setText (const juce::String&);

    /** Gives the text field the keyboard focus (until it loses it, as after a click). */
    void focusField();

    juce::TextEditor& getEditor() noexcept          { return editor; }
    juce::Button& getSearchButton() noexcept        { return searchButton; }
    juce::Button& getClearButton() noexcept         { return clearButton; }

    static constexpr int typingPauseMs = 150;
    static constexpr int maxTextLength = 100;

    //==============================================================================
    /** Runs the search for the text (empty after clearing). */
    virtual void search (const juce::String& text) = 0;

    /** The search button was pressed. */
    virtual void showSearchOptions (juce::Component& /*button*/)     {}

    /** The text was emptied by the clear button or Escape. */
    virtual void searchCleared()                                     {}

    /** Escape was pressed, before the text is cleared; the box may be deleted in here. */
    virtual void escapePressed()                                     {}

    /** @internal */
    void resized() override;

private:
    /** A text field the window never hands its keys to by itself (it would take the shortcut
        keys of the whole screen): it takes the focus when it is clicked, and gives it up with it. */
    struct Field  : public juce::TextEditor
    {
        Field()                                             { setWantsKeyboardFocus (false); }
        void mouseDown (const juce::MouseEvent&) override;
        void focusLost (FocusChangeType) override;
    };

    Field editor;
    juce::ShapeButton searchButton, clearButton;

    void textEditorTextChanged (juce::TextEditor&) override    { startCountdown (typingPauseMs); }
    void textEditorReturnKeyPressed (juce::TextEditor&) override { startCountdown (1); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void countdownEnded() override;
    void clear();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchBox)
};

//==============================================================================
/** A search box whose notifications call functions (each only when set). */
class SearchBoxWithCallbacks  : public SearchBox
{
public:
    std::function<void (const juce::String&)> onSearch;
    std::function<void (juce::Component&)> onButton;
    std::function<void()> onEscape;

    void search (const juce::String& text) override             { if (onSearch != nullptr) onSearch (text); }
    void showSearchOptions (juce::Component& button) override   { if (onButton != nullptr) onButton (button); }
    void escapePressed() override                               { if (onEscape != nullptr) onEscape(); }
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

//==============================================================================
/**
    The suite's one-line text entry: the value read-outs open one over themselves to take a typed
    value. It edits like the toolkit's single-line text editor (caret and selection, the standard
    key map, clipboard, undo grouped by typing pauses, a context menu, a bound Value, posted
    listener notices) but never scrolls: the whole text is laid out as one fitted glyph line across
    the bounds, placed by the justification (centred unless changed), and caret positions, clicks,
    the selection and painting all come from that one line. A text too wide is squeezed, then cut
    with an ellipsis.

    Read-only whenever it or a parent is disabled: it then takes only Ctrl+C. Time for the undo
    grouping comes from SuiteServices. Message thread only.
*/
class CentredTextEditor  : public juce::Component,
                           public juce::TextInputTarget,
                           public juce::SettableTooltipClient
{
public:
    explicit CentredTextEditor (const juce::String& componentName = {});
    ~CentredTextEditor() override;

    //==============================================================================
    /** Replaces the text without undo and without a text-changed notice; the same text changes
        nothing (caret, selection and undo history stay). */
    void setText (const juce::String& newText);
    juce::String getText() const;
    juce::String getTextInRange (const juce::Range<int>&) const override;
    int getTotalNumChars() const override;

    /** The font new text and the layout use (text already there keeps its own in its sections). */
    void setFont (const juce::Font&);
    const juce::Font& getFont() const noexcept          { return currentFont; }

    /** Where the line sits in the bounds; read by layout and painting. */
    juce::Justification justification { juce::Justification::centred };

    /** Selects everything whenever the editor gains the focus (the read-outs set it). */
    void setSelectAllWhenFocused (bool shouldSelectAll) noexcept    { selectAllTextWhenFocused = shouldSelectAll; }
    void setPopupMenuEnabled (bool enabled) noexcept                { popupMenuEnabled = enabled; }
    void setCaretVisible (bool shouldBeVisible);
    /** When false, Return and Escape post their notices but reach the parent too. */
    void setEscapeAndReturnKeysConsumed (bool consumed) noexcept    { consumeEscAndReturnKeys = consumed; }

    /** True while the editor or a parent is disabled. */
    bool isReadOnly() const;

    /** The most characters the line holds: a paste beyond it is cut, since every keystroke lays
        the whole line out again. */
    static constexpr int maximumLength = 10000;

    //==============================================================================
    /** Replaces the selection by the text, line breaks as spaces (one line), through undo. */
    void insertTextAtCaret (const juce::String&) override;
    void moveCaretTo (int newPosition, bool isSelecting);
    int getCaretPosition() const override               { return caretPosition; }
    juce::Range<int> getHighlightedRegion() const override  { return selection; }
    void setHighlightedRegion (const juce::Range<int>&) override;
    /** Selects the whole text, the caret at its end; answers true (it is a key-map target too). */
    bool selectAll();

    /** The caret's rectangle: 2 wide, as high as the line, at the caret's glyph edge. */
    juce::Rectangle<int> getCaretRectangle() const;
    /** The character index a click at x lands on (y is not used). */
    int getTextIndexAt (int x, int y) const;

    /** The value that follows the text; the editor writes it when it has other holders. */
    juce::Value& getTextValue() noexcept                { return textValue; }

    //==============================================================================
    /** Told through posted messages, so a listener may delete the editor. */
    struct Listener
    {
        virtual ~Listener() = default;

        virtual void textEditorTextChanged (CentredTextEditor&)         {}
        virtual void textEditorReturnKeyPressed (CentredTextEditor&)    {}
        virtual void textEditorEscapeKeyPressed (CentredTextEditor&)    {}
        virtual void textEditorFocusLost (CentredTextEditor&)           {}
    };

    void addListener (Listener*);
    void removeListener (Listener*);

    /** The command messages the notices travel as. */
    enum NoticeIds
    {
        textChangeMessageId = 0x10003001,
        returnKeyMessageId  = 0x10003002,
        escapeKeyMessageId  = 0x10003003,
        focusLossMessageId  = 0x10003004
    };

    /** The context menu's item ids. */
    enum MenuIds
    {
        deleteItemId = 0x1002, cutItemId = 0x1003, copyItemId = 0x1004, pasteItemId = 0x1005,
        selectAllItemId = 0x1006, undoItemId = 0x1008, redoItemId = 0x1009
    };

    //==============================================================================
    /** What a look-and-feel draws for the editor. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        virtual void fillTextEditorBackground (juce::Graphics&, int width, int height, CentredTextEditor&) = 0;
        virtual void drawTextEditorOutline (juce::Graphics&, int width, int height, CentredTextEditor&) = 0;
        virtual juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) = 0;
    };

    //==============================================================================
    /** The child that paints the text and runs the editor's 350 ms timer; clicks pass through it. */
    class TextHolderComponent  : public juce::Component,
                                 public juce::Timer,
                                 private juce::Value::Listener
    {
    public:
        explicit TextHolderComponent (CentredTextEditor&);
        ~TextHolderComponent() override;

        void paint (juce::Graphics&) override;
        /** The editor's timer step: focus seen, a typing pause of over 200 ms ends the undo step. */
        void timerCallback() override;
        void restartTimer()                     { startTimer (350); }

    private:
        CentredTextEditor& owner;
        void valueChanged (juce::Value&) override;

        JUCE_DECLARE_NON_COPYABLE (TextHolderComponent)
    };

    TextHolderComponent& getTextHolder() noexcept       { return *textHolder; }

    //==============================================================================
    // The key map's targets (juce::TextEditorKeyMapper); each answers true.
    bool moveCaretLeft (bool moveInWholeWordSteps, bool selecting);
    bool moveCaretRight (bool moveInWholeWordSteps, bool selecting);
    bool moveCaretUp (bool selecting);
    bool moveCaretDown (bool selecting);
    bool pageUp (bool selecting);
    bool pageDown (bool selecting);
    bool scrollDown()                                   { return false; }
    bool scrollUp()                                     { return false; }
    bool moveCaretToTop (bool selecting);
    bool moveCaretToStartOfLine (bool selecting);
    bool moveCaretToEnd (bool selecting);
    bool moveCaretToEndOfLine (bool selecting);
    bool deleteBackwards (bool moveInWholeWordSteps);
    bool deleteForwards (bool moveInWholeWordSteps);
    bool copyToClipboard();
    bool cutToClipboard();
    bool pasteFromClipboard();
    bool undo();
    bool redo();

    void copy();
    void cut();
    void paste();
    void newTransaction();

    //==============================================================================
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** @internal */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** @internal */
    void lookAndFeelChanged() override;
    /** @internal */
    void enablementChanged() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;
    /** @internal */
    bool keyPressed (const juce::KeyPress&) override;
    /** @internal */
    bool keyStateChanged (bool isKeyDown) override;
    /** @internal */
    void focusGained (FocusChangeType) override;
    /** @internal */
    void focusLost (FocusChangeType) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void handleCommandMessage (int) override;
    /** @internal */
    void colourChanged() override;

    /** @internal */
    bool isTextInputActive() const override;
    /** @internal */
    void setTemporaryUnderlining (const juce::Array<juce::Range<int>>&) override;
    /** @internal */
    juce::Rectangle<int> getCaretRectangleForCharIndex (int characterIndex) const override;
    /** @internal */
    int getCharIndexForPoint (juce::Point<int>) const override;
    /** @internal */
    juce::RectangleList<int> getTextBounds (juce::Range<int>) const override;

protected:
    virtual void addPopupMenuItems (juce::PopupMenu&, const juce::MouseEvent*);
    virtual void performPopupMenuAction (int itemId);
    virtual void returnPressed();
    virtual void escapePressed();

private:
    //==============================================================================
    /** A run of text of one font and colour. */
    struct Section
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
    };

    struct CharPosition { float x = 0.0f, y = 0.0f, lineHeight = 0.0f; };

    class InsertAction;
    class RemoveAction;

    std::unique_ptr<TextHolderComponent> textHolder;
    bool readOnly = false, caretVisible = true, popupMenuEnabled = true, selectAllTextWhenFocused = false;
    bool wasFocused = false, tabKeyUsed = false, menuActive = false, valueTextNeedsUpdating = false;
    bool consumeEscAndReturnKeys = true;
    juce::UndoManager undoManager;
    std::unique_ptr<juce::CaretComponent> caret;
    juce::Range<int> selection;
    juce::uint32 lastTransactionTime = 0;
    juce::Font currentFont { 14.0f };
    mutable int totalNumChars = -1;
    int caretPosition = 0;
    juce::OwnedArray<Section> sections;
    juce::Value textValue;
    juce::String textWrittenToValue;
    enum class DragType { notDragging, draggingSelectionStart, draggingSelectionEnd };
    DragType dragType = DragType::notDragging;
    juce::ListenerList<Listener> listeners;
    juce::Array<juce::Range<int>> underlinedSections;

    //==============================================================================
    juce::GlyphArrangement layOutLine() const;
    CharPosition getCharPosition (int index) const;
    juce::Colour getTextColour() const;

    void insert (const juce::String&, int insertIndex, const juce::Font&, juce::Colour, juce::UndoManager*, int caretPositionToMoveTo);
    void reinsert (int insertIndex, const juce::OwnedArray<Section>&);
    void remove (juce::Range<int>, juce::UndoManager*, int caretPositionToMoveTo);
    void splitSectionAt (int characterIndex);
    void coalesceSimilarSections();
    void textChanged();
    void repaintText (juce::Range<int>);
    void moveCaret (int newCaretPos);
    void updateCaretPosition();
    void recreateCaret();
    void updateValueFromText();
    void textWasChangedByValue();
    void writeTextValue (const juce::String&);
    void showPopupMenu (const juce::MouseEvent&);
    int findWordBreakAfter (int position) const;
    int findWordBreakBefore (int position) const;
    void checkTransactionSize (juce::UndoManager&);

    JUCE_DECLARE_WEAK_REFERENCEABLE (CentredTextEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CentredTextEditor)
};

} // namespace fervaline

/*
 * Edits one line of justified text that is squeezed to fit the component, with selection,
 * clipboard, undo, popup menu and input-method support. The text is a list of styled sections.
 * User edits pass through insertTextAtCaret() to remove() and insert(), which wrap themselves in
 * undoable actions when given an undo manager and change the sections directly when given null.
 * Screen positions are not stored: painting, caret placement and hit testing lay the line out
 * afresh and take a glyph's index as the character's index. A child component paints the text,
 * listens to the shared text value and runs the timer that splits typing into undo steps.
 * Listeners are told through posted messages, so they run after the edit has finished.
 */
#include "fervaline_CentredTextEditor.h"

#include <effects/framework/fervaline_SuiteServices.h>

namespace fervaline
{

namespace
{
    juce::uint32 now()     { return SuiteServices::get().getMillisecondCounter(); }

    /** 2 for letters and digits, 1 for other visible characters, 0 for white space. */
    int getCharacterCategory (juce::juce_wchar c) noexcept
    {
        // Letters are tested first, so "ab, c" gives 2 2 1 0 2. The word-break searches stop where
        // this number changes.
        return juce::CharacterFunctions::isLetterOrDigit (c) ? 2 : (juce::CharacterFunctions::isWhitespace (c) ? 0 : 1);
    }

    // Used for double-click selection, and differs from the categories above: any character above
    // 128 counts as part of a word, while an underscore (95) does not.
    bool isWordCharacter (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c > 128;
    }

    /** More actions than this in one undo step start a new one. */
    constexpr int maxActionsPerTransaction = 100;
    /** A typing pause longer than this ends the undo step. */
    constexpr juce::uint32 typingPauseMilliseconds = 200;
}

//==============================================================================
class CentredTextEditor::InsertAction  : public juce::UndoableAction
{
public:
    InsertAction (CentredTextEditor& ed, const juce::String& newText, int insertPos, const juce::Font& newFont,
                  juce::Colour newColour, int oldCaret, int newCaret)
        : owner (ed), text (newText), insertIndex (insertPos), oldCaretPos (oldCaret), newCaretPos (newCaret),
          font (newFont), colour (newColour)
    {}

    bool perform() override
    {
        // The null undo manager makes insert() change the sections itself. Passing a real one here
        // would create another action instead of doing the edit.
        owner.insert (text, insertIndex, font, colour, nullptr, newCaretPos);
        return true;
    }

    bool undo() override
    {
        // Undo runs in reverse order, so by now the text again occupies exactly the range it was
        // inserted at.
        owner.remove ({ insertIndex, insertIndex + text.length() }, nullptr, oldCaretPos);
        return true;
    }

    // The undo manager limits its history by these units. The constant 16 gives even a
    // one-character action a noticeable cost.
    int getSizeInUnits() override   { return text.length() + 16; }

private:
    // A plain reference is enough because the editor clears its undo history in its destructor, so
    // no action outlives it.
    CentredTextEditor& owner;
    const juce::String text;
    const int insertIndex, oldCaretPos, newCaretPos;
    const juce::Font font;
    const juce::Colour colour;
};

//==============================================================================
class CentredTextEditor::RemoveAction  : public juce::UndoableAction
{
public:
    // Takes ownership of copies of the sections being removed, in text order, so that undo can
    // restore font and colour as well as characters.
    RemoveAction (CentredTextEditor& ed, juce::Range<int> rangeToRemove, int oldCaret, int newCaret,
                  juce::OwnedArray<Section>&& oldSections)
        : owner (ed), range (rangeToRemove), oldCaretPos (oldCaret), newCaretPos (newCaret),
          removedSections (std::move (oldSections))
    {}

    bool perform() override
    {
        owner.remove (range, nullptr, newCaretPos);
        return true;
    }

    bool undo() override
    {
        // reinsert() copies the sections, so this action keeps its own set and can be undone again
        // after a redo. It leaves the caret alone, hence the separate move.
        owner.reinsert (range.getStart(), removedSections);
        owner.moveCaretTo (oldCaretPos, false);
        return true;
    }

    int getSizeInUnits() override
    {
        int n = 16;

        for (auto* s : removedSections)
            n += s->text.length();

        return n;
    }

private:
    CentredTextEditor& owner;
    const juce::Range<int> range;
    const int oldCaretPos, newCaretPos;
    juce::OwnedArray<Section> removedSections;
};

//==============================================================================
CentredTextEditor::TextHolderComponent::TextHolderComponent (CentredTextEditor& ed)  : owner (ed)
{
    setWantsKeyboardFocus (false);
    // Clicks fall through to the editor, which does the hit testing itself; children of this
    // component may still receive them.
    setInterceptsMouseClicks (false, true);
    setMouseCursor (juce::MouseCursor::ParentCursor);
    owner.getTextValue().addListener (this);
}

CentredTextEditor::TextHolderComponent::~TextHolderComponent()
{
    owner.getTextValue().removeListener (this);
}

// Draws the selection band first and the glyphs over it. Colours come from the editor's colour ids
// and not from the sections, whose own colours matter for merging and undo.
void CentredTextEditor::TextHolderComponent::paint (juce::Graphics& g)
{
    auto line = owner.layOutLine();
    auto normal = owner.findColour (juce::TextEditor::textColourId);
    auto selected = owner.findColour (juce::TextEditor::highlightedTextColourId);
    auto sel = owner.selection;

    if (! sel.isEmpty())
    {
        auto start = owner.getCharPosition (sel.getStart());
        auto end = owner.getCharPosition (sel.getEnd());
        auto highlight = owner.findColour (juce::TextEditor::highlightColourId);

        // The selection stays visible at half strength when neither the editor nor a child of it
        // has the focus.
        if (! owner.hasKeyboardFocus (true))
            highlight = highlight.withMultipliedAlpha (0.5f);

        g.setColour (highlight);
        g.fillRect (juce::Rectangle<float> (start.x, start.y, end.x - start.x, start.lineHeight));
    }

    for (int i = 0; i < line.getNumGlyphs(); ++i)
    {
        auto& glyph = line.getGlyph (i);

        if (! glyph.isWhitespace())
        {
            g.setColour (sel.contains (i) ? selected : normal);
            glyph.draw (g);
        }
    }
}

void CentredTextEditor::TextHolderComponent::timerCallback()
{
    // The flag is set on a timer tick and not at once on gaining focus, so that mouseDown() can
    // still recognise the click that brought the focus.
    if (owner.hasKeyboardFocus (false) && ! owner.isCurrentlyBlockedByAnotherModalComponent())
        owner.wasFocused = true;

    // Unsigned subtraction stays right when the counter wraps: with now at 50 and the last time 50
    // before the wrap, the difference is 100. newTransaction() also resets the time, so an idle
    // editor waits out the pause again.
    if (now() - owner.lastTransactionTime > typingPauseMilliseconds)
        owner.newTransaction();
}

void CentredTextEditor::TextHolderComponent::valueChanged (juce::Value&)
{
    owner.textWasChangedByValue();
}

//==============================================================================
CentredTextEditor::CentredTextEditor (const juce::String& componentName)
    : juce::Component (componentName)
{
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::IBeamCursor);

    // The holder must exist before recreateCaret(), which adds the caret to it and creates nothing
    // while it is null.
    textHolder = std::make_unique<TextHolderComponent> (*this);
    addAndMakeVisible (*textHolder);
    recreateCaret();

    setWantsKeyboardFocus (true);
}

CentredTextEditor::~CentredTextEditor()
{
    if (wasFocused)
        if (auto* peer = getPeer())
            peer->closeInputMethodContext();

    // The caret is a child of the holder, so it goes first. The holder's destructor then takes its
    // listener off the text value, which must still be alive.
    caret.reset();
    textHolder.reset();
    sections.clear();
    undoManager.clearUndoHistory();
}

//==============================================================================
void CentredTextEditor::setText (const juce::String& newText)
{
    // Comparing lengths first avoids building the whole string in most cases. An equal text leaves
    // caret, selection and undo history untouched.
    if (newText.length() == getTotalNumChars() && getText() == newText)
        return;

    // Written before the sections change, so that the late notice from the value matches the
    // recorded text and is ignored.
    writeTextValue (newText);

    const auto oldCaretPos = caretPosition;
    // Must be worked out against the old text. A caret at the end stays at the end: at 3 in "abc"
    // it moves to 5 in "hello", while a caret at 1 stays at 1.
    const bool caretWasAtEnd = oldCaretPos >= getTotalNumChars();

    sections.clear();
    // Marks the cached count as stale; getTotalNumChars() then counts again. Code that changes the
    // sections has to do this before it asks for the length or moves the caret.
    totalNumChars = -1;
    caretPosition = 0;
    selection = {};
    dragType = DragType::notDragging;

    // With no undo manager this is not recorded, and textChanged() is not called, so listeners
    // hear nothing of a text set this way.
    insert (newText, 0, currentFont, getTextColour(), nullptr, 0);

    moveCaretTo (caretWasAtEnd ? getTotalNumChars() : oldCaretPos, false);
    // Recorded actions hold indexes into the old text and would damage the new one if they were
    // undone.
    undoManager.clearUndoHistory();
    repaint();
}

juce::String CentredTextEditor::getText() const
{
    juce::MemoryOutputStream out;

    for (auto* s : sections)
        out << s->text;

    return out.toUTF8();
}

juce::String CentredTextEditor::getTextInRange (const juce::Range<int>& range) const
{
    if (range.isEmpty())
        return {};

    juce::MemoryOutputStream out;
    int index = 0;

    for (auto* s : sections)
    {
        const auto length = s->text.length();
        const juce::Range<int> sectionRange (index, index + length);
        // Indexes are kept in whole-text terms and made local to the section when cutting. With
        // "abc" and "def", the range 2 to 5 takes "c" from the first and "de" from the second.
        // Parts of the range beyond the text are dropped, which the word-break search relies on.
        const auto part = sectionRange.getIntersectionWith (range);

        if (! part.isEmpty())
            out << s->text.substring (part.getStart() - index, part.getEnd() - index);

        index += length;
    }

    return out.toUTF8();
}

int CentredTextEditor::getTotalNumChars() const
{
    if (totalNumChars < 0)
    {
        totalNumChars = 0;

        for (auto* s : sections)
            totalNumChars += s->text.length();
    }

    return totalNumChars;
}

void CentredTextEditor::setFont (const juce::Font& newFont)
{
    // The whole line is drawn in this font, whatever font its sections hold. Text typed afterwards
    // is stored with the new font and so is not merged with older sections.
    currentFont = newFont;
    updateCaretPosition();
    repaint();
}

void CentredTextEditor::setCaretVisible (bool shouldBeVisible)
{
    if (caretVisible != shouldBeVisible)
    {
        caretVisible = shouldBeVisible;
        recreateCaret();
    }
}

bool CentredTextEditor::isReadOnly() const
{
    // A disabled editor counts as read-only, which is why enablementChanged() has to revisit the
    // caret.
    return readOnly || ! isEnabled();
}

juce::Colour CentredTextEditor::getTextColour() const
{
    return findColour (juce::TextEditor::textColourId);
}

//==============================================================================
juce::GlyphArrangement CentredTextEditor::layOutLine() const
{
    juce::GlyphArrangement line;
    // At most one line, laid out in the editor's own bounds. The holder has the same bounds, so
    // glyph positions serve both components without conversion.
    line.addFittedText (currentFont, getText(), 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                        justification, 1, 0.0f);
    return line;
}

CentredTextEditor::CharPosition CentredTextEditor::getCharPosition (int index) const
{
    auto line = layOutLine();
    const auto numGlyphs = line.getNumGlyphs();

    // An empty line has no glyph to measure, so the caret goes to the middle of the editor with
    // the font's height.
    if (numGlyphs == 0)
        return { (float) (getWidth() / 2), 1.0f, currentFont.getHeight() };

    if (juce::isPositiveAndBelow (index, numGlyphs))
    {
        auto& glyph = line.getGlyph (index);
        return { glyph.getLeft(), glyph.getTop(), glyph.getBottom() - glyph.getTop() };
    }

    // The position after the last character has no glyph of its own and uses the right edge of the
    // last one.
    if (index == numGlyphs)
    {
        auto& glyph = line.getGlyph (numGlyphs - 1);
        return { glyph.getRight(), glyph.getTop(), glyph.getBottom() - glyph.getTop() };
    }

    return {};
}

juce::Rectangle<int> CentredTextEditor::getCaretRectangle() const
{
    return getCaretRectangleForCharIndex (caretPosition);
}

juce::Rectangle<int> CentredTextEditor::getCaretRectangleForCharIndex (int index) const
{
    const auto p = getCharPosition (index);
    return { juce::roundToInt (p.x), juce::roundToInt (p.y), 2, juce::roundToInt (p.lineHeight) };
}

int CentredTextEditor::getTextIndexAt (int x, int) const
{
    auto line = layOutLine();
    const auto numGlyphs = line.getNumGlyphs();

    // Right of the text means after the last character. The vertical position plays no part on a
    // single line.
    if (numGlyphs > 0 && (float) x >= line.getGlyph (numGlyphs - 1).getRight())
        return numGlyphs;

    // Searches from the right for the first glyph that starts at or before x. With left edges at
    // 10, 18 and 26, x = 20 gives 1, and x = 5 matches none and gives 0.
    for (int i = numGlyphs; --i >= 0;)
        if (line.getGlyph (i).getLeft() <= (float) x)
            return i;

    return 0;
}

int CentredTextEditor::getCharIndexForPoint (juce::Point<int> point) const
{
    return getTextIndexAt (point.x, point.y);
}

juce::RectangleList<int> CentredTextEditor::getTextBounds (juce::Range<int> range) const
{
    juce::RectangleList<int> result;
    const auto start = getCharPosition (range.getStart());
    const auto end = getCharPosition (range.getEnd());

    // The width is held at zero or more, since an end index outside the line yields a default
    // position that may lie left of the start.
    result.add (juce::Rectangle<float> (start.x, start.y, juce::jmax (0.0f, end.x - start.x), start.lineHeight)
                    .getSmallestIntegerContainer());
    return result;
}

bool CentredTextEditor::isTextInputActive() const
{
    return ! isReadOnly();
}

void CentredTextEditor::setTemporaryUnderlining (const juce::Array<juce::Range<int>>& underlined)
{
    underlinedSections = underlined;
}

//==============================================================================
void CentredTextEditor::insertTextAtCaret (const juce::String& text)
{
    // The selection is about to be replaced, so its length counts as free. With a limit of 10, 8
    // characters and 3 of them selected, 10 - (8 - 3) leaves room for 5.
    const auto room = maximumLength - (getTotalNumChars() - selection.getLength());
    // Each line-break character becomes one space, which keeps the text on one line and its length
    // unchanged. The limit at zero covers a text already longer than the maximum.
    const auto newText = text.replaceCharacters ("\r\n", "  ").substring (0, juce::jmax (0, room));
    // Taken before remove(), which collapses the selection.
    const auto insertIndex = selection.getStart();
    const auto newCaretPos = insertIndex + newText.length();

    // Typing "X" over characters 1 to 3 gives a new caret position of 2: the removal leaves the
    // caret at 1 and the insertion moves it to 2. An empty selection makes this call do nothing.
    remove (selection, &undoManager, newText.isNotEmpty() ? newCaretPos - 1 : newCaretPos);
    insert (newText, insertIndex, currentFont, getTextColour(), &undoManager, newCaretPos);
    // Called here and not in insert() or remove(), so that replacing a selection is announced
    // once.
    textChanged();
}

void CentredTextEditor::checkTransactionSize (juce::UndoManager& um)
{
    // Runs before the next action is performed, so that action becomes the first of the new step.
    if (um.getNumActionsInCurrentTransaction() > maxActionsPerTransaction)
        newTransaction();
}

void CentredTextEditor::splitSectionAt (int characterIndex)
{
    int index = 0;

    for (int i = 0; i < sections.size(); ++i)
    {
        auto* s = sections.getUnchecked (i);
        const auto length = s->text.length();

        // Acts only strictly inside a section; at a boundary or outside the text there is nothing
        // to split. Splitting "hello" at 2 leaves "he" and "llo", both with the same font and
        // colour.
        if (characterIndex > index && characterIndex < index + length)
        {
            // The tail must be copied before the next line shortens the text it comes from.
            auto* second = new Section { s->text.substring (characterIndex - index), s->font, s->colour };
            s->text = s->text.substring (0, characterIndex - index);
            sections.insert (i + 1, second);
            return;
        }

        index += length;
    }
}

void CentredTextEditor::coalesceSimilarSections()
{
    for (int i = 0; i < sections.size() - 1; ++i)
    {
        auto* s1 = sections.getUnchecked (i);
        auto* s2 = sections.getUnchecked (i + 1);

        if (s1->font == s2->font && s1->colour == s2->colour)
        {
            s1->text += s2->text;
            sections.remove (i + 1);
            // Steps back so that the merged section is compared with its new neighbour; three
            // alike sections in a row become one.
            --i;
        }
    }

    // Runs backwards so that removing a section does not shift those still to be visited.
    for (int i = sections.size(); --i >= 0;)
        if (sections.getUnchecked (i)->text.isEmpty())
            sections.remove (i);
}

// Works in two passes. With an undo manager it records an action, whose perform() calls back here
// with null; with null it changes the sections. The null form does not tell listeners, so callers
// finish with textChanged() where that is wanted.
void CentredTextEditor::insert (const juce::String& text, int insertIndex, const juce::Font& font,
                                juce::Colour colour, juce::UndoManager* um, int caretPositionToMoveTo)
{
    if (text.isEmpty())
        return;

    if (um != nullptr)
    {
        checkTransactionSize (*um);
        // The undo manager takes ownership of the action and performs it at once, so the text has
        // changed when this returns. The current caret is stored for undo.
        um->perform (new InsertAction (*this, text, insertIndex, font, colour, caretPosition, caretPositionToMoveTo));
        return;
    }

    splitSectionAt (insertIndex);

    int index = 0, position = 0;

    // After the split a section boundary lies at insertIndex, so the loop stops exactly there. An
    // index beyond the text appends.
    while (position < sections.size() && index < insertIndex)
        index += sections.getUnchecked (position++)->text.length();

    sections.insert (position, new Section { text, font, colour });
    coalesceSimilarSections();
    totalNumChars = -1;
    // Records that the shared value lags behind the sections until textChanged() or
    // updateValueFromText() writes it.
    valueTextNeedsUpdating = true;

    // Has to follow the reset of the cached count: moveCaret() limits the position to the text
    // length, and with the old count a character typed at the end would leave the caret in front
    // of it.
    moveCaretTo (caretPositionToMoveTo, false);
    repaintText ({ insertIndex, getTotalNumChars() });
}

void CentredTextEditor::reinsert (int insertIndex, const juce::OwnedArray<Section>& sectionsToInsert)
{
    splitSectionAt (insertIndex);

    int index = 0, position = 0;

    while (position < sections.size() && index < insertIndex)
        index += sections.getUnchecked (position++)->text.length();

    // Inserts copies, because the calling action still owns the originals.
    for (auto* s : sectionsToInsert)
        sections.insert (position++, new Section (*s));

    coalesceSimilarSections();
    totalNumChars = -1;
    valueTextNeedsUpdating = true;
    repaintText ({ insertIndex, getTotalNumChars() });
}

void CentredTextEditor::remove (juce::Range<int> range, juce::UndoManager* um, int caretPositionToMoveTo)
{
    range = range.getIntersectionWith ({ 0, getTotalNumChars() });

    if (range.isEmpty())
        return;

    // Splitting at both ends means each section now lies wholly inside or wholly outside the
    // range, so the loops below need to test only where a section starts.
    splitSectionAt (range.getStart());
    splitSectionAt (range.getEnd());

    if (um != nullptr)
    {
        checkTransactionSize (*um);

        juce::OwnedArray<Section> removed;
        int index = 0;

        for (auto* s : sections)
        {
            if (index >= range.getStart() && index < range.getEnd())
                removed.add (new Section (*s));

            index += s->text.length();
        }

        // The action gets the clipped range and the copied sections, then performs itself by
        // calling this method with a null manager.
        um->perform (new RemoveAction (*this, range, caretPosition, caretPositionToMoveTo, std::move (removed)));
        return;
    }

    int index = 0;

    for (int i = 0; i < sections.size();)
    {
        const auto length = sections.getUnchecked (i)->text.length();

        if (index >= range.getStart() && index < range.getEnd())
            sections.remove (i);
        else
            ++i;

        // Advances by the old length even when the section was removed, so that index stays in the
        // coordinates of the original range. With "ab", "cd", "ef" and the range 2 to 4, "cd" goes
        // at index 2 and "ef" is then tested at 4 and kept.
        index += length;
    }

    coalesceSimilarSections();
    totalNumChars = -1;
    valueTextNeedsUpdating = true;

    moveCaretTo (caretPositionToMoveTo, false);
    // The removed length is added so that the range is not empty when the whole text has gone;
    // repaintText() skips an empty range and would leave the old glyphs on screen.
    repaintText ({ range.getStart(), getTotalNumChars() + range.getLength() });
}

void CentredTextEditor::textChanged()
{
    if (! listeners.isEmpty())
        postCommandMessage (textChangeMessageId);

    // A count above 1 means someone else shares the value, so the text is written now. Otherwise
    // building the string is put off, and the flag set by the edit stays up.
    if (textValue.getValueSource().getReferenceCount() > 1)
    {
        valueTextNeedsUpdating = false;
        writeTextValue (getText());
    }
}

void CentredTextEditor::repaintText (juce::Range<int> range)
{
    // The line is laid out whole, so a change anywhere moves every glyph: the band is the line's
    // height, which on one line is the editor's.
    if (! range.isEmpty() && textHolder != nullptr)
        textHolder->repaint();
}

void CentredTextEditor::updateValueFromText()
{
    if (valueTextNeedsUpdating)
    {
        valueTextNeedsUpdating = false;
        writeTextValue (getText());
    }
}

void CentredTextEditor::writeTextValue (const juce::String& text)
{
    textWrittenToValue = text;
    textValue = text;
}

void CentredTextEditor::textWasChangedByValue()
{
    // The notices arrive late: one of the editor's own writes must not undo what was typed since,
    // so only a text some other holder of the value wrote is taken.
    const auto text = textValue.toString();

    if (text != textWrittenToValue)
        setText (text);
}

//==============================================================================
void CentredTextEditor::moveCaret (int newCaretPos)
{
    // Callers may pass positions just outside the text, as moveCaretLeft() does with -1 at the
    // start.
    newCaretPos = juce::jlimit (0, getTotalNumChars(), newCaretPos);

    if (newCaretPos != caretPosition)
    {
        caretPosition = newCaretPos;

        if (textHolder != nullptr)
            textHolder->restartTimer();

        updateCaretPosition();
    }
}

// Without selecting, the selection collapses to an empty range at the caret, which
// insertTextAtCaret() relies on for its insertion point. With selecting, one end follows the caret
// and the other stays fixed; dragType remembers which one moves between calls.
void CentredTextEditor::moveCaretTo (int newPosition, bool isSelecting)
{
    if (! isSelecting)
    {
        dragType = DragType::notDragging;
        repaintText (selection);
        moveCaret (newPosition);
        selection = juce::Range<int>::emptyRange (caretPosition);
        return;
    }

    const auto oldSelection = selection;
    moveCaret (newPosition);

    // The first extending move picks the nearer end. With 2 to 6 selected and the caret moved to
    // 3, the distances are 1 and 3, so the start moves and the selection becomes 3 to 6. A tie
    // picks the end.
    if (dragType == DragType::notDragging)
        dragType = std::abs (caretPosition - selection.getStart()) < std::abs (caretPosition - selection.getEnd())
                     ? DragType::draggingSelectionStart : DragType::draggingSelectionEnd;

    if (dragType == DragType::draggingSelectionStart)
    {
        // The caret has crossed the fixed end, so the roles swap. Dragging the start of 3 to 6 to
        // 8 gives 6 to 8, and from then on the end moves.
        if (caretPosition >= selection.getEnd())
            dragType = DragType::draggingSelectionEnd;

        selection = juce::Range<int>::between (caretPosition, selection.getEnd());
    }
    else
    {
        // The same swap the other way. From an empty selection at 4, a move to 3 ties and picks
        // the end, then lands here: the selection is 3 to 4 and the start moves next.
        if (caretPosition < selection.getStart())
            dragType = DragType::draggingSelectionStart;

        selection = juce::Range<int>::between (caretPosition, selection.getStart());
    }

    repaintText (selection.getUnionWith (oldSelection));
}

void CentredTextEditor::setHighlightedRegion (const juce::Range<int>& newSelection)
{
    // The first move collapses the selection and clears dragType, so the second starts from a
    // known fixed end. The caret finishes at the end of the region.
    moveCaretTo (newSelection.getStart(), false);
    moveCaretTo (newSelection.getEnd(), true);
}

bool CentredTextEditor::selectAll()
{
    moveCaretTo (0, false);
    moveCaretTo (getTotalNumChars(), true);
    return true;
}

void CentredTextEditor::updateCaretPosition()
{
    if (caret != nullptr)
        caret->setCaretPosition (getCaretRectangle());
}

void CentredTextEditor::recreateCaret()
{
    // Can be called at any time: it creates a caret only if one is wanted and missing, and deletes
    // it when hidden or read-only.
    if (caretVisible && ! isReadOnly())
    {
        if (caret == nullptr && textHolder != nullptr)
        {
            caret.reset (getLookAndFeel().createCaretComponent (this));
            textHolder->addChildComponent (*caret);
            updateCaretPosition();
        }
    }
    else
    {
        caret.reset();
    }
}

//==============================================================================
int CentredTextEditor::findWordBreakAfter (int position) const
{
    // Looks at no more than 512 characters ahead, so a longer run is crossed in several steps.
    const auto t = getTextInRange ({ position, position + 512 });
    const auto length = t.length();
    int i = 0;

    while (i < length && juce::CharacterFunctions::isWhitespace (t[i]))
        ++i;

    // When only white space was left, i equals the length and this reads the terminating zero; the
    // loops below then do not run.
    const auto type = getCharacterCategory (t[i]);

    while (i < length && type == getCharacterCategory (t[i]))
        ++i;

    while (i < length && juce::CharacterFunctions::isWhitespace (t[i]))
        ++i;

    // White space is skipped before and after the run: in "foo  bar", 0 leads to 5 and 3 leads to
    // 8.
    return position + i;
}

int CentredTextEditor::findWordBreakBefore (int position) const
{
    if (position <= 0)
        return 0;

    const auto startOfBuffer = juce::jmax (0, position - 512);
    const auto t = getTextInRange ({ startOfBuffer, position });
    // An offset into the buffer, not the text. From 600 the buffer starts at 88 and i is 512; the
    // start is added back on return. In "foo  bar", 8 leads to 5 and 5 leads to 0.
    int i = position - startOfBuffer;

    while (i > 0 && juce::CharacterFunctions::isWhitespace (t[i - 1]))
        --i;

    if (i > 0)
    {
        const auto type = getCharacterCategory (t[i - 1]);

        while (i > 0 && type == getCharacterCategory (t[i - 1]))
            --i;
    }

    return startOfBuffer + i;
}

bool CentredTextEditor::moveCaretLeft (bool wholeWord, bool selecting)
{
    // Moving the caret ends the undo step, so text typed before and after the move is undone
    // separately.
    newTransaction();
    moveCaretTo (wholeWord ? findWordBreakBefore (caretPosition) : caretPosition - 1, selecting);
    return true;
}

bool CentredTextEditor::moveCaretRight (bool wholeWord, bool selecting)
{
    newTransaction();
    moveCaretTo (wholeWord ? findWordBreakAfter (caretPosition) : caretPosition + 1, selecting);
    return true;
}

// With a single line there is nothing above or below, so vertical moves go to its start or end.
bool CentredTextEditor::moveCaretUp (bool selecting)             { return moveCaretToStartOfLine (selecting); }
bool CentredTextEditor::moveCaretDown (bool selecting)           { return moveCaretToEndOfLine (selecting); }
bool CentredTextEditor::pageUp (bool selecting)                  { return moveCaretToStartOfLine (selecting); }
bool CentredTextEditor::pageDown (bool selecting)                { return moveCaretToEndOfLine (selecting); }

bool CentredTextEditor::moveCaretToTop (bool selecting)
{
    newTransaction();
    moveCaretTo (0, selecting);
    return true;
}

bool CentredTextEditor::moveCaretToEnd (bool selecting)
{
    newTransaction();
    moveCaretTo (getTotalNumChars(), selecting);
    return true;
}

bool CentredTextEditor::moveCaretToStartOfLine (bool selecting)
{
    newTransaction();
    moveCaretTo (getTextIndexAt (0, 0), selecting);
    return true;
}

bool CentredTextEditor::moveCaretToEndOfLine (bool selecting)
{
    newTransaction();
    moveCaretTo (getTextIndexAt (textHolder->getWidth(), 0), selecting);
    return true;
}

bool CentredTextEditor::deleteBackwards (bool wholeWord)
{
    // A whole-word delete stretches the selection back to the word break. Otherwise an existing
    // selection is deleted as it is, and an empty one is first widened to the character before the
    // caret.
    if (wholeWord)
        moveCaretTo (findWordBreakBefore (caretPosition), true);
    else if (selection.isEmpty() && caretPosition > 0)
        selection = { caretPosition - 1, caretPosition };

    cut();
    return true;
}

// The whole-word flag is ignored here: one character or the current selection is deleted.
bool CentredTextEditor::deleteForwards (bool)
{
    if (selection.isEmpty() && caretPosition < getTotalNumChars())
        selection = { caretPosition, caretPosition + 1 };

    cut();
    return true;
}

void CentredTextEditor::copy()
{
    const auto selected = getTextInRange (selection);

    if (selected.isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard (selected);
}

// Deletes the selection without touching the clipboard; cutToClipboard() calls copy() first.
void CentredTextEditor::cut()
{
    if (! isReadOnly())
    {
        // The removal stores the caret position for undo, so moving it first makes undo put the
        // caret after the restored text. moveCaret() leaves the selection in place for the next
        // call.
        moveCaret (selection.getEnd());
        insertTextAtCaret ({});
    }
}

void CentredTextEditor::paste()
{
    if (! isReadOnly())
    {
        const auto clip = juce::SystemClipboard::getTextFromClipboard();

        if (clip.isNotEmpty())
            insertTextAtCaret (clip);
    }
}

bool CentredTextEditor::copyToClipboard()       { newTransaction(); copy(); return true; }
bool CentredTextEditor::cutToClipboard()        { newTransaction(); copy(); cut(); return true; }
bool CentredTextEditor::pasteFromClipboard()    { newTransaction(); paste(); return true; }

bool CentredTextEditor::undo()
{
    if (! isReadOnly())
    {
        // Closes the step in progress, so that edits made after the undo start one of their own.
        newTransaction();

        if (undoManager.undo())
        {
            repaint();
            // The actions change the sections through the null form of insert() and remove(),
            // which tells nobody.
            textChanged();
        }
    }

    return true;
}

bool CentredTextEditor::redo()
{
    if (! isReadOnly())
    {
        newTransaction();

        if (undoManager.redo())
        {
            repaint();
            textChanged();
        }
    }

    return true;
}

void CentredTextEditor::newTransaction()
{
    lastTransactionTime = now();
    undoManager.beginNewTransaction();
}

//==============================================================================
bool CentredTextEditor::keyPressed (const juce::KeyPress& key)
{
    if (isReadOnly())
    {
        // Copying is the one shortcut a read-only editor takes; other keys are left to the parent.
        if (key == juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0))
            return copyToClipboard();

        return false;
    }

    if (juce::TextEditorKeyMapper<CentredTextEditor>::invokeKeyFunction (*this, key))
        return true;

    if (key == juce::KeyPress::returnKey)
    {
        newTransaction();
        returnPressed();
        // Listeners are told either way. Returning false also lets a parent handle the key.
        return consumeEscAndReturnKeys;
    }

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        newTransaction();
        // Drops the selection and leaves the caret where it is.
        moveCaretTo (caretPosition, false);
        escapePressed();
        return consumeEscAndReturnKeys;
    }

    const auto c = key.getTextCharacter();

    // Keys without a printable character fall below the space and are not consumed; tab is let in
    // only by its flag.
    if (c >= ' ' || (tabKeyUsed && c == '\t'))
    {
        insertTextAtCaret (juce::String::charToString (c));
        // The pause is measured from the latest key, so characters typed without a gap over 200 ms
        // can share one undo step.
        lastTransactionTime = now();
        return true;
    }

    return false;
}

bool CentredTextEditor::keyStateChanged (bool isKeyDown)
{
    if (! isKeyDown)
        return false;

    if (juce::KeyPress (juce::KeyPress::F4Key, juce::ModifierKeys::altModifier, 0).isCurrentlyDown())
        return false;   // lets the window close

    if (! consumeEscAndReturnKeys
         && (juce::KeyPress (juce::KeyPress::escapeKey).isCurrentlyDown()
              || juce::KeyPress (juce::KeyPress::returnKey).isCurrentlyDown()))
        return false;

    // Claims other key changes so that parents do not act on keys being typed, but lets command
    // combinations through.
    return ! juce::ModifierKeys::currentModifiers.isCommandDown();
}

void CentredTextEditor::returnPressed()     { postCommandMessage (returnKeyMessageId); }
void CentredTextEditor::escapePressed()     { postCommandMessage (escapeKeyMessageId); }

void CentredTextEditor::addListener (Listener* l)       { listeners.add (l); }
void CentredTextEditor::removeListener (Listener* l)    { listeners.remove (l); }

void CentredTextEditor::handleCommandMessage (int commandId)
{
    // Stops the round of calls if a listener deletes the editor.
    const juce::Component::BailOutChecker checker (this);

    switch (commandId)
    {
        case textChangeMessageId:
            listeners.callChecked (checker, [this] (Listener& l) { l.textEditorTextChanged (*this); });
            break;

        case returnKeyMessageId:
            listeners.callChecked (checker, [this] (Listener& l) { l.textEditorReturnKeyPressed (*this); });
            break;

        case escapeKeyMessageId:
            listeners.callChecked (checker, [this] (Listener& l) { l.textEditorEscapeKeyPressed (*this); });
            break;

        case focusLossMessageId:
            // Writes any text that textChanged() put off, so a listener reading the value on focus
            // loss finds it up to date.
            updateValueFromText();
            listeners.callChecked (checker, [this] (Listener& l) { l.textEditorFocusLost (*this); });
            break;

        default:
            break;
    }
}

//==============================================================================
void CentredTextEditor::mouseDown (const juce::MouseEvent& e)
{
    beginDragAutoRepeat (100);
    newTransaction();

    // When focusing selects everything, the click that brings the focus must not place the caret,
    // or it would undo that selection. wasFocused is still false at that point.
    if (wasFocused || ! selectAllTextWhenFocused)
    {
        if (popupMenuEnabled && e.mods.isPopupMenu())
            showPopupMenu (e);
        else
            moveCaretTo (getTextIndexAt (e.x, e.y), e.mods.isShiftDown());
    }
}

void CentredTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    if ((wasFocused || ! selectAllTextWhenFocused) && ! (popupMenuEnabled && e.mods.isPopupMenu()))
        moveCaretTo (getTextIndexAt (e.x, e.y), true);
}

void CentredTextEditor::mouseUp (const juce::MouseEvent& e)
{
    newTransaction();
    textHolder->restartTimer();

    // Uses moveCaret() and not moveCaretTo(), so a selection made by a shift-click on mouse down
    // survives the release.
    if ((wasFocused || ! selectAllTextWhenFocused) && ! e.mouseWasDraggedSinceMouseDown()
         && ! (popupMenuEnabled && e.mods.isPopupMenu()))
        moveCaret (getTextIndexAt (e.x, e.y));

    wasFocused = true;
}

void CentredTextEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto total = getTotalNumChars();

    if (e.getNumberOfClicks() > 3)
    {
        moveCaretTo (0, false);
        moveCaretTo (total, true);
        return;
    }

    const auto text = getText();
    int end = getTextIndexAt (e.x, e.y);

    // Runs right from the clicked character, then left from there. In "foo bar" a click on "a" (5)
    // selects 4 to 7; a click on the space (3) stops at once and selects "foo" before it.
    while (end < total && isWordCharacter (text[end]))
        ++end;

    int start = end;

    while (start > 0 && isWordCharacter (text[start - 1]))
        --start;

    if (e.getNumberOfClicks() > 2)
    {
        // The whole line: on one line, everything.
        start = 0;
        end = total;
    }

    // The caret goes to the end first and then selects backwards, so it finishes at the start of
    // the selection.
    moveCaretTo (end, false);
    moveCaretTo (start, true);
}

void CentredTextEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A single line has nothing to scroll, so the wheel goes to the parent in the parent's
    // coordinates.
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}

void CentredTextEditor::showPopupMenu (const juce::MouseEvent& e)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    addPopupMenuItems (menu, &e);
    menuActive = true;

    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safeThis = juce::Component::SafePointer<CentredTextEditor> (this)] (int result)
                        {
                            if (auto* editor = safeThis.getComponent())
                            {
                                editor->menuActive = false;

                                // Zero means that the menu was dismissed without a choice.
                                if (result != 0)
                                    editor->performPopupMenuAction (result);
                            }
                        });
}

void CentredTextEditor::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent*)
{
    const bool writable = ! isReadOnly();

    menu.addItem (cutItemId, "Cut", writable);
    menu.addItem (copyItemId, "Copy", ! selection.isEmpty());
    menu.addItem (pasteItemId, "Paste", writable);
    menu.addItem (deleteItemId, "Delete", writable);
    menu.addSeparator();
    menu.addItem (selectAllItemId, "Select All");
    menu.addSeparator();

    if (writable)
    {
        menu.addItem (undoItemId, "Undo", undoManager.canUndo());
        menu.addItem (redoItemId, "Redo", undoManager.canRedo());
    }
}

void CentredTextEditor::performPopupMenuAction (int itemId)
{
    switch (itemId)
    {
        case cutItemId:         cutToClipboard(); break;
        case copyItemId:        copyToClipboard(); break;
        case pasteItemId:       pasteFromClipboard(); break;
        case deleteItemId:      cut(); break;
        case selectAllItemId:   selectAll(); break;
        case undoItemId:        undo(); break;
        case redoItemId:        redo(); break;
        default:                break;
    }
}

//==============================================================================
void CentredTextEditor::focusGained (FocusChangeType)
{
    if (selectAllTextWhenFocused)
    {
        moveCaretTo (0, false);
        moveCaretTo (getTotalNumChars(), true);
    }

    repaint();
    updateCaretPosition();

    if (! isReadOnly() && isShowing())
        if (auto* peer = getPeer())
            peer->refreshTextInputTarget();
}

void CentredTextEditor::focusLost (FocusChangeType)
{
    newTransaction();
    // Makes the next click that brings the focus count as a first click again.
    wasFocused = false;
    textHolder->stopTimer();
    underlinedSections.clear();

    if (auto* peer = getPeer())
        peer->closeInputMethodContext();

    updateCaretPosition();
    postCommandMessage (focusLossMessageId);
    repaint();
}

//==============================================================================
void CentredTextEditor::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        lf->fillTextEditorBackground (g, getWidth(), getHeight(), *this);
}

// The outline is drawn after the child components and so lies over text and selection.
void CentredTextEditor::paintOverChildren (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawTextEditorOutline (g, getWidth(), getHeight(), *this);
}

void CentredTextEditor::colourChanged()
{
    // A translucent background needs the parent painted behind it, which an opaque component would
    // prevent.
    setOpaque (findColour (juce::TextEditor::backgroundColourId).isOpaque());
    repaint();
}

void CentredTextEditor::enablementChanged()
{
    recreateCaret();
    repaint();
}

void CentredTextEditor::lookAndFeelChanged()
{
    // recreateCaret() keeps an existing caret, so the old one must go before the new look can
    // supply its own.
    caret.reset();
    recreateCaret();
    repaint();
}

void CentredTextEditor::resized()
{
    // Layout uses the editor's size and the holder paints it, so both must keep the same bounds.
    // The caret then moves with the newly placed line.
    textHolder->setBounds (getLocalBounds());
    updateCaretPosition();
}

} // namespace fervaline

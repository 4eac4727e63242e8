/*
 * Drives the one-line editor without a window: keys go straight into keyPressed, clicks come from
 * a mouse driver, and results are read back as text, selection, caret position or painted pixels.
 * Text put in by key or paste can be undone, while setText with a new text starts a fresh history,
 * so the way a test enters its text matters. Listeners hear of Return and Escape only once the
 * posted messages are delivered, which the tests do by hand. Time for the undo steps comes from a
 * fake clock, and the paste tests go through the system clipboard.
 */
#include "../../Source/ui/PixelProbe.h"
#include "../../Source/ui/support/MouseDriver.h"

#include "effects/support/fervaline_FakeSuiteServices.h"
#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

#include <effects/editor/fervaline_CentredTextEditor.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

namespace fervaline_test
{

using fervaline::CentredTextEditor;

namespace
{
    /** An editor in the dark look, 200 x 20 unless told otherwise, not on screen. */
    struct DarkEditor  : public CentredTextEditor
    {
        // The look is set before the bounds, so the first layout already uses its settings.
        explicit DarkEditor (int w = 200, int h = 20)
        {
            setLookAndFeel (&fervaline::PluginLookAndFeelInstances::getInstance()->getLookAndFeel (true));
            setBounds (0, 0, w, h);
        }

        // The look is a shared object that other editors use too, so the editor only lets go of it
        // here.
        ~DarkEditor() override      { setLookAndFeel (nullptr); }

        using CentredTextEditor::addPopupMenuItems;
        using CentredTextEditor::performPopupMenuAction;

        // Key code 0 matches no command key, so only the character counts. Going through
        // keyPressed gives the text an undo history, which setText would not.
        void type (const juce::String& text)
        {
            for (auto c : text)
                keyPressed (juce::KeyPress (0, {}, c));
        }
    };

    // JUCE's commandModifier is Ctrl on Linux and Windows and Command on macOS, so the shortcuts
    // below follow the platform.
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    /** The horizontal span of the text's ink (the accent colour) in a picture of the editor. */
    juce::Range<int> inkSpan (CentredTextEditor& editor)
    {
        // An alpha above 60 of 255 counts as ink, which leaves out the faintest edge pixels of
        // smoothed glyphs.
        auto probe = PixelProbe::ofComponent (editor);
        int left = editor.getWidth(), right = -1;

        for (int y = 0; y < editor.getHeight(); ++y)
            for (int x = 0; x < editor.getWidth(); ++x)
                if (probe.getPixel (x, y).getAlpha() > 60)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }

        // The end is exclusive, hence the + 1. With no ink at all this is { width, 0 }, and
        // juce::Range raises an end below its start to the start, so the caller gets an empty
        // range.
        return { left, right + 1 };
    }

    // Keeps the notices in order of arrival. The selection is noted inside the escape callback,
    // because only there can a test see whether it had already been dropped; -1 stands for never
    // called.
    struct NoticeLog  : public CentredTextEditor::Listener
    {
        void textEditorTextChanged (CentredTextEditor&) override          { notices.add ("changed"); }
        void textEditorReturnKeyPressed (CentredTextEditor&) override     { notices.add ("return"); }
        void textEditorEscapeKeyPressed (CentredTextEditor& e) override
        {
            notices.add ("escape");
            selectionAtEscape = e.getHighlightedRegion();
        }
        void textEditorFocusLost (CentredTextEditor&) override            { notices.add ("focus"); }

        juce::StringArray notices;
        juce::Range<int> selectionAtEscape { -1, -1 };
    };
}

//==============================================================================
TEST (CentredTextEditor, AnEmptyEditorHasItsCaretInTheMiddleAsHighAsTheFont)
{
    // The odd width shows the rounding: the middle of 201 is 100.5 and the caret sits at 100.
    // Without text the only index is 0, wherever the point lies.
    DarkEditor editor (201, 20);
    const auto caret = editor.getCaretRectangle();

    EXPECT_EQ (caret, juce::Rectangle<int> (100, 1, 2, juce::roundToInt (editor.getFont().getHeight())));
    EXPECT_EQ (editor.getTextIndexAt (0, 0), 0);
    EXPECT_EQ (editor.getTextIndexAt (200, 0), 0);
}

TEST (CentredTextEditor, TheKeyMapMovesSelectsAndDeletesOnTheOneLine)
{
    // One row is one key on "hello there", where "there" starts at index 6 and the text ends at
    // 11. The caret is expected at the end of the selection unless caretAtStart is set, as for
    // shift-left: from 5 the anchor stays at 5 and the caret moves to 3, giving { 3, 5 }.
    struct Case
    {
        const char* what;
        juce::Range<int> selectionBefore;       // the caret at its end
        juce::KeyPress key;
        int repeats;
        const char* textAfter;
        juce::Range<int> selectionAfter;
        bool caretAtStart = false;
    };

    const Case cases[] =
    {
        { "Home goes to the start",          { 2, 2 }, juce::KeyPress (juce::KeyPress::homeKey), 1, "hello there", { 0, 0 } },
        { "End goes to the end",             { 2, 2 }, juce::KeyPress (juce::KeyPress::endKey), 1, "hello there", { 11, 11 } },
        { "Up is the start, Down the end",   { 4, 4 }, juce::KeyPress (juce::KeyPress::downKey), 1, "hello there", { 11, 11 } },
        { "shift-left twice selects two",    { 5, 5 }, juce::KeyPress (juce::KeyPress::leftKey, shift, 0), 2, "hello there", { 3, 5 }, true },
        { "shift-Home selects to the start", { 5, 5 }, juce::KeyPress (juce::KeyPress::homeKey, shift, 0), 1, "hello there", { 0, 5 }, true },
        { "ctrl-right jumps a word",         { 0, 0 }, juce::KeyPress (juce::KeyPress::rightKey, ctrl, 0), 1, "hello there", { 6, 6 } },
        { "Ctrl+A selects everything",       { 3, 3 }, juce::KeyPress ('a', ctrl, 0), 1, "hello there", { 0, 11 } },
        { "Backspace takes the selection",   { 1, 4 }, juce::KeyPress (juce::KeyPress::backspaceKey), 1, "ho there", { 1, 1 } },
        { "Backspace takes one character",   { 3, 3 }, juce::KeyPress (juce::KeyPress::backspaceKey), 1, "helo there", { 2, 2 } },
        { "ctrl-Backspace takes a word",     { 11, 11 }, juce::KeyPress (juce::KeyPress::backspaceKey, ctrl, 0), 1, "hello ", { 6, 6 } },
        { "Delete takes the next one",       { 0, 0 }, juce::KeyPress (juce::KeyPress::deleteKey), 1, "ello there", { 0, 0 } },
        { "typing replaces the selection",   { 0, 5 }, juce::KeyPress (0, {}, 'J'), 1, "J there", { 1, 1 } },
        { "Escape drops the selection",      { 1, 4 }, juce::KeyPress (juce::KeyPress::escapeKey), 1, "hello there", { 4, 4 } },
    };

    for (auto& c : cases)
    {
        // A new editor for each row, so that no selection, caret or undo step carries over.
        DarkEditor editor;
        editor.setText ("hello there");
        editor.setHighlightedRegion (c.selectionBefore);

        // Each press must be reported as consumed, the repeated ones too.
        for (int i = 0; i < c.repeats; ++i)
            EXPECT_TRUE (editor.keyPressed (c.key)) << c.what;

        EXPECT_EQ (editor.getText(), juce::String (c.textAfter)) << c.what;
        EXPECT_EQ (editor.getHighlightedRegion(), c.selectionAfter) << c.what;
        EXPECT_EQ (editor.getCaretPosition(), c.caretAtStart ? c.selectionAfter.getStart() : c.selectionAfter.getEnd()) << c.what;
    }
}

TEST (CentredTextEditor, ReturnAndEscapeAreToldAfterTheKeyHandlingWithTheSelectionDropped)
{
    DarkEditor editor;
    NoticeLog log;
    // The log listens before setText is called, so the exact list checked further down also shows
    // that setText sends no "changed" notice.
    editor.addListener (&log);
    editor.setText ("123");
    editor.selectAll();

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (log.notices.isEmpty()) << "posted, not called from inside keyPressed";

    // Runs the messages posted by the two key presses. By then Escape has turned the selection {
    // 0, 3 } into a bare caret at 3, which is what the listener sees.
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (log.notices, juce::StringArray ({ "escape", "return" }));
    EXPECT_EQ (log.selectionAtEscape, juce::Range<int> (3, 3));

    // Not consumed, the keys still go to the parent; a listener may delete the editor.
    editor.setEscapeAndReturnKeysConsumed (false);
    // false tells JUCE that the key was not used, so it is offered to the parent component.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    auto doomed = std::make_unique<DarkEditor>();
    struct Deleter  : public CentredTextEditor::Listener
    {
        // A reference to the test's own pointer, so that the reset in the callback empties doomed
        // itself and the last check can see it.
        std::unique_ptr<DarkEditor>& owner;
        explicit Deleter (std::unique_ptr<DarkEditor>& o) : owner (o) {}
        void textEditorReturnKeyPressed (CentredTextEditor&) override    { owner.reset(); }
    } deleter (doomed);
    doomed->addListener (&deleter);
    // A second listener next to the one that deletes, so the editor goes away while it has more
    // than one to serve.
    doomed->addListener (&log);
    doomed->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (doomed, nullptr);
}

TEST (CentredTextEditor, TypingPausesOfOver200MillisecondsEndAnUndoStep)
{
    // With gaps of 250 ms each letter becomes a step of its own and one undo takes only the "c".
    // With 50 ms the three gaps come to 150 ms in all, no step ends, and one undo takes the whole
    // "abc".
    struct Case { juce::uint32 gap; const char* afterOneUndo; };
    const Case cases[] = { { 50, "" }, { 250, "ab" } };

    for (auto& c : cases)
    {
        ScopedFakeSuiteServices services;
        DarkEditor editor;

        for (auto ch : juce::String ("abc"))
        {
            editor.type (juce::String::charToString (ch));
            // The clock moves first and the timer callback follows by hand, since no message loop
            // runs here to fire it. The other way round the callback would not see the pause.
            services.now += c.gap;
            editor.getTextHolder().timerCallback();
        }

        ASSERT_EQ (editor.getText(), "abc");
        EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', ctrl, 0)));
        EXPECT_EQ (editor.getText(), juce::String (c.afterOneUndo)) << c.gap << " ms apart";

        EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('y', ctrl, 0)));
        EXPECT_EQ (editor.getText(), "abc") << "redo brings the step back";
    }
}

TEST (CentredTextEditor, PastedLineBreaksBecomeSpacesAndHostileTextsAreTamed)
{
    DarkEditor editor;
    editor.setText ("ab");
    editor.setHighlightedRegion ({ 1, 1 });

    juce::SystemClipboard::copyTextToClipboard ("x\r\ny");

    // Reading the text back first tells a missing clipboard from a failing paste. GTEST_SKIP
    // returns from the test, so the checks below do not run either.
    if (juce::SystemClipboard::getTextFromClipboard() != "x\r\ny")
        GTEST_SKIP() << "no clipboard on this display";

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('v', ctrl, 0)));
    // The carriage return and the line feed become one space each, so four characters go in
    // between "a" and "b" and the caret moves from 1 to 5.
    EXPECT_EQ (editor.getText(), "ax  yb");
    EXPECT_EQ (editor.getCaretPosition(), 5);

    // Tabs stay text; a megabyte is cut to what one line can take and stays workable.
    editor.setText ({});
    juce::SystemClipboard::copyTextToClipboard ("1\t2");
    editor.pasteFromClipboard();
    EXPECT_EQ (editor.getText(), "1\t2");

    editor.setText ({});
    // 1 << 20 is 1048576 characters, far more than the editor keeps. The paste is one undo step,
    // so a single Ctrl+Z empties the editor again.
    juce::SystemClipboard::copyTextToClipboard (juce::String::repeatedString ("9", 1 << 20));
    editor.pasteFromClipboard();
    EXPECT_EQ (editor.getTotalNumChars(), CentredTextEditor::maximumLength);
    editor.keyPressed (juce::KeyPress ('z', ctrl, 0));
    EXPECT_EQ (editor.getText(), "");
}

TEST (CentredTextEditor, SetTextOfTheSameTextKeepsCaretSelectionAndUndo)
{
    DarkEditor editor;
    // Typed rather than set, so that there is a step to undo. Both digits come without a pause and
    // form one step, so one undo leaves nothing.
    editor.type ("42");
    editor.setHighlightedRegion ({ 0, 1 });

    editor.setText ("42");
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 1));
    editor.undo();
    EXPECT_EQ (editor.getText(), "") << "the typing is still undoable";

    // A new text drops the history and keeps an inner caret where it was.
    editor.setText ("12345");
    editor.moveCaretTo (2, false);
    editor.setText ("67890");
    EXPECT_EQ (editor.getCaretPosition(), 2);
    // Had the history survived the new text, this would bring back "12345".
    editor.undo();
    EXPECT_EQ (editor.getText(), "67890");
}

TEST (CentredTextEditor, ADisabledEditorTakesOnlyCtrlCAndHasNoCaret)
{
    // Declared before the editor, so the editor is destroyed first and leaves a parent that still
    // exists.
    juce::Component parent;
    DarkEditor editor;
    parent.addAndMakeVisible (editor);
    editor.setText ("locked");
    editor.selectAll();
    EXPECT_NE (editor.getTextHolder().getNumChildComponents(), 0) << "the caret";

    // The editor itself is not touched: a JUCE component counts as disabled when a parent is. The
    // caret is a child of the text holder, and its removal shows that the change has reached the
    // editor.
    parent.setEnabled (false);
    EXPECT_TRUE (editor.isReadOnly());
    EXPECT_EQ (editor.getTextHolder().getNumChildComponents(), 0);

    // Refused keys return false and so stay available to the parent. Copying changes no text and
    // is still taken.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (0, {}, 'x')));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('v', ctrl, 0)));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('c', ctrl, 0)));
    EXPECT_EQ (editor.getText(), "locked");

    juce::PopupMenu menu;
    editor.addPopupMenuItems (menu, nullptr);
    bool hasUndo = false;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        hasUndo = hasUndo || it.getItem().itemID == CentredTextEditor::undoItemId;

    EXPECT_FALSE (hasUndo) << "no undo items on a read-only editor";
}

TEST (CentredTextEditor, TheContextMenuOffersCopyOnlyForASelectionAndDeleteLeavesTheClipboard)
{
    DarkEditor editor;
    editor.setText ("abc");

    // Builds the menu anew on each call, so it shows the state of that moment. An entry reads as
    // hex id, " off" if disabled, then the text: "1004 off Copy" is item 0x1004, greyed out.
    auto itemsOf = [&editor]
    {
        juce::PopupMenu menu;
        editor.addPopupMenuItems (menu, nullptr);
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            items.add (item.isSeparator ? "-" : juce::String::toHexString (item.itemID) + (item.isEnabled ? "" : " off") + " " + item.text);
        }

        return items;
    };

    // Without a selection Copy is off while Cut stays on. Undo and Redo are off because setText
    // leaves no history.
    EXPECT_EQ (itemsOf(), juce::StringArray ({ "1003 Cut", "1004 off Copy", "1005 Paste", "1002 Delete", "-",
                                              "1006 Select All", "-", "1008 off Undo", "1009 off Redo" }));

    editor.setHighlightedRegion ({ 0, 2 });
    EXPECT_TRUE (itemsOf().contains ("1004 Copy"));

    // A marker that a cut would overwrite. Delete must remove "ab" and leave the marker in place.
    juce::SystemClipboard::copyTextToClipboard ("kept");
    editor.performPopupMenuAction (CentredTextEditor::deleteItemId);
    EXPECT_EQ (editor.getText(), "c");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "kept");
    EXPECT_TRUE (itemsOf().contains ("1008 Undo"));
}

TEST (CentredTextEditor, TheFirstClickIntoAnUnfocusedSelectAllEditorKeepsTheSelection)
{
    DarkEditor editor;
    editor.setSelectAllWhenFocused (true);
    editor.setText ("12.5");
    editor.selectAll();

    // The text is centred in 200 pixels, so x = 5 is well to its left and x = 195 well to its
    // right.
    MouseDriver mouse (editor);
    // Placing the caret at once would throw away the selection that a user expects to type over,
    // so the first click has to leave all four characters selected.
    mouse.click ({ 5.0f, 10.0f });
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 4));

    mouse.click ({ 5.0f, 10.0f });
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty()) << "the second click places the caret";
    EXPECT_EQ (editor.getCaretPosition(), 0) << "left of the text is its start";

    mouse.click ({ 195.0f, 10.0f });
    EXPECT_EQ (editor.getCaretPosition(), 4) << "right of the text is its end";
}

TEST (CentredTextEditor, OddSizesAndFontsNeitherCrashNorLoseText)
{
    // No area, a single pixel, and a very wide strip only 2 pixels high, each with a font height
    // of 0. These are the sizes where a division by the width or the font height would show.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (3000, 2) })
    {
        DarkEditor editor (size.x, size.y);
        editor.setFont (juce::Font (0.0f));
        editor.type ("-6 dB");
        EXPECT_EQ (editor.getText(), "-6 dB");
        // The results are not compared; these calls and the painting just have to return.
        editor.getCaretRectangle();
        editor.getTextIndexAt (size.x, 0);
        PixelProbe::ofComponent (editor);
    }
}

//==============================================================================
TEST (CentredTextEditorPainting, CentredTextStaysCentredWhileTyping)
{
    DarkEditor editor (200, 20);
    editor.setFont (juce::Font (14.0f));

    for (auto text : { "1", "12", "12.", "12.5", "12.50 dB" })
    {
        editor.setText (text);
        const auto span = inkSpan (editor);
        ASSERT_FALSE (span.isEmpty()) << text;
        // The middle of the ink may be 2 pixels off, since glyphs have uneven space at their
        // sides. Ink from 85 up to 115 gives exactly 100.
        EXPECT_NEAR ((span.getStart() + span.getEnd()) / 2.0, 100.0, 2.0) << text;
    }

    // Left-justified text starts at the left whatever its length.
    editor.justification = juce::Justification::centredLeft;
    editor.setText ("12.5");
    EXPECT_LE (inkSpan (editor).getStart(), 2);
}

TEST (CentredTextEditorPainting, AnOverlongTextEndsInAnEllipsisAndClicksMapToVisibleGlyphs)
{
    DarkEditor editor (60, 20);
    editor.setText ("An overlong value text that cannot fit");

    // The text has 38 characters. An uncut line would give 38 at the far right, so a smaller index
    // means that the hidden tail cannot be reached by a click.
    const auto lastIndex = editor.getTextIndexAt (59, 0);
    EXPECT_LT (lastIndex, editor.getTotalNumChars()) << "the line was cut";
    EXPECT_LE (inkSpan (editor).getEnd(), 60);

    // Three dots end the line: the last glyph boxes are the ellipsis.
    juce::GlyphArrangement line;
    // Lays out the same text in the same box on one line, as a reference for where the glyphs lie.
    // The final 0.0f asks JUCE for its default limit on squeezing the text.
    line.addFittedText (editor.getFont(), editor.getText(), 0, 0, 60, 20, editor.justification, 1, 0.0f);
    // Guards the calls to getGlyph below, which need a last glyph and one at index 2.
    ASSERT_GE (line.getNumGlyphs(), 3);
    EXPECT_EQ (line.getGlyph (line.getNumGlyphs() - 1).getCharacter(), (juce::juce_wchar) '.');

    const auto third = line.getGlyph (2);
    MouseDriver mouse (editor);
    // Half a pixel inside the left edge of the glyph at index 2 is nearest to the gap before it,
    // so the caret lands at 2, right after "An". Taking the edge from the fitted line matters, as
    // squeezed glyphs lie closer together than at their natural width.
    mouse.click ({ third.getLeft() + 0.5f, 10.0f });
    EXPECT_EQ (editor.getCaretPosition(), 2);
}

} // namespace fervaline_test

/*
 * Exercises the rows of a clip's effect chain editor on a real clip: layout, buttons and their
 * menus, the tempo warning, the hover label and the rendered thumbnails. Each test opens clip A
 * through openWithChain, which returns an editor whose rows already match the chain. Button
 * presses go through clickButton, except where a test must act between the click and its menu.
 * Chain changes are read back from the clip's EFFECTS tree with chainTypes, so they don't depend
 * on the rows having caught up. Panels and renders arrive later, so those tests wait in pumpUntil.
 */
#include "ClipEffectsEditorTestFixture.h"
#include "ui/edit/sidebar/WarningComponent.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_SampleClipEffects.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>

using namespace fervaline_engine;
using fervaline_test::ClipEffectsEditorTest;

//==============================================================================
TEST_F (ClipEffectsEditorTest, RowsShareTheHeightAndHideWithoutSourceTime)
{
    using T = ClipEffect::EffectType;
    auto& editor = openWithChain ({ T::volume, T::normalise, T::reverse });
    ASSERT_EQ (editor.getNumRows(), 3);
    ASSERT_FALSE (editor.getSourceRange().isEmpty());

    struct Case { int height; int rowHeight; };
    // The row height is the editor's height divided by the row count, rounded down: 100 / 3 gives
    // 33, so the rows start at 0, 33 and 66.
    for (auto c : { Case { 90, 30 }, Case { 100, 33 } })
    {
        SCOPED_TRACE (c.height);
        editor.setSize (editor.getWidth(), c.height);

        for (int i = 0; i < 3; ++i)
        {
            auto* row = editor.getRow (i);
            ASSERT_NE (row, nullptr);
            EXPECT_TRUE (row->isVisible());
            EXPECT_EQ (row->getY(), i * c.rowHeight);
            EXPECT_EQ (row->getHeight(), c.rowHeight);
            EXPECT_EQ (row->getSourceRange(), editor.getSourceRange());
        }
    }

    // Nothing of the clip's content in view: every row hides.
    editor.setDisplayTime ({ 10.0, 12.0 });
    EXPECT_TRUE (editor.getSourceRange().isEmpty());

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (editor.getRow (i)->isVisible());

    // NaN ends change nothing.
    const auto before = editor.getClipRange();
    editor.setDisplayTime ({ std::numeric_limits<double>::quiet_NaN(), 1.0 });
    // A NaN that got into the range would fail this too, because NaN compares unequal even to
    // itself.
    EXPECT_EQ (editor.getClipRange(), before);
}

TEST_F (ClipEffectsEditorTest, TheMoveMenuReordersTheChainWithUndo)
{
    using T = ClipEffect::EffectType;
    struct Case { const char* name; int row; int answer; const char* order; };
    // An answer is the target effect's position counted from one, plus the base of the sub-menu:
    // row 0 answered with 3 + moveAfterBase puts volume behind reverse. Choosing the row's own
    // effect, or dismissing the menu with 0, must leave the order alone.
    const Case cases[] = {
        { "first after third",  0, 3 + ClipEffectEditor::moveAfterBase,  "normalise reverse volume" },
        { "third before first", 2, 1 + ClipEffectEditor::moveBeforeBase, "reverse volume normalise" },
        { "own item, before",   0, 1 + ClipEffectEditor::moveBeforeBase, "volume normalise reverse" },
        { "own item, after",    1, 2 + ClipEffectEditor::moveAfterBase,  "volume normalise reverse" },
        { "dismissed",          0, 0,                                    "volume normalise reverse" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& editor = openWithChain ({ T::volume, T::normalise, T::reverse });
        ASSERT_EQ (chainTypes(), "volume normalise reverse");
        // Starts a fresh undo step so that the undo below takes back the move and nothing before
        // it. The fixture adds the chain without an undo manager, so a case that moves nothing has
        // no chain setup to undo.
        edit->getUndoManager().beginNewTransaction();

        clickButton (*editor.getRow (c.row), ClipEffectEditor::EditorButtons::move, c.answer);
        EXPECT_EQ (chainTypes(), c.order);

        edit->getUndoManager().undo();
        EXPECT_EQ (chainTypes(), "volume normalise reverse");
    }

    // The menu: every effect in both sub-menus, the others ticked.
    auto& editor = openWithChain ({ T::volume, T::normalise, T::reverse });
    juce::StringArray items;

    const auto menu = editor.getRow (1)->createMoveMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().subMenu == nullptr)
            items.add (juce::String (it.getItem().itemID) + (it.getItem().isTicked ? "+" : "-"));

    EXPECT_EQ (items.joinIntoString (" "), "10000+ 10001- 10002+ 20000+ 20001- 20002+");
}

TEST_F (ClipEffectsEditorTest, AddingFromARowInsertsAfterItAndTheRowsFollow)
{
    using T = ClipEffect::EffectType;
    auto& editor = openWithChain ({ T::volume, T::normalise, T::reverse });
    auto* kept = editor.getRow (0);

    // The add menu answers with the effect type's own enum value, and the new effect goes in at
    // index 2, behind row 1.
    clickButton (*editor.getRow (1), ClipEffectEditor::EditorButtons::add, (int) T::invert);
    EXPECT_EQ (chainTypes(), "volume normalise invert reverse");

    // Row changes are applied by an asynchronous update; running it now makes the count below
    // independent of message timing.
    editor.handleUpdateNowIfNeeded();
    ASSERT_EQ (editor.getNumRows(), 4);
    EXPECT_EQ (editor.getRow (0), kept);    // an unchanged effect keeps its row

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (&editor.getRow (i)->getEffect(), clipA().getClipEffects()->objects[i]);
}

TEST_F (ClipEffectsEditorTest, RemovingTheOnlyEffectDropsTheChainInOneUndoStep)
{
    using T = ClipEffect::EffectType;
    auto& editor = openWithChain ({ T::normalise });
    edit->getUndoManager().beginNewTransaction();

    clickButton (*editor.getRow (0), ClipEffectEditor::EditorButtons::remove, 1);
    // With the last effect gone, the EFFECTS node, the effectsVisible property and the strip's
    // editor all go too. The editor reference taken above must not be used after this point.
    EXPECT_FALSE (effectsNode().isValid());
    EXPECT_FALSE (clipA().state.hasProperty ("effectsVisible"));
    EXPECT_EQ (stripNamed ("A")->getClipEffectsEditor(), nullptr);

    edit->getUndoManager().undo();
    EXPECT_EQ (chainTypes(), "normalise");
    EXPECT_TRUE (clipA().getEffectsVisible());

    // A dismissed menu keeps the effect.
    auto& again = openWithChain ({ T::normalise, T::reverse });
    clickButton (*again.getRow (1), ClipEffectEditor::EditorButtons::remove, 0);
    EXPECT_EQ (chainTypes(), "normalise reverse");
}

TEST_F (ClipEffectsEditorTest, TheTempoWarningShowsForATempoChangeUnderATempoFollowingClip)
{
    using T = ClipEffect::EffectType;
    const juce::String oneTempo = "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/></TEMPOSEQUENCE>";
    // At 120 bpm beat 4 falls at 2 s, so the second tempo starts halfway through the 4 s clip.
    const juce::String twoTempos = "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/>"
                                   "<TEMPO startBeat=\"4\" bpm=\"90\"/></TEMPOSEQUENCE>";

    // The warning needs both conditions: the clip follows the tempo and the tempo changes under
    // it. Each negative case takes away one of them.
    struct Case { const char* name; juce::String attributes, tempo; bool warned; };
    const Case cases[] = {
        { "following, two tempos",     "autoTempo=\"1\"", twoTempos, true },
        { "following, one tempo",      "autoTempo=\"1\"", oneTempo,  false },
        { "not following, two tempos", {},                twoTempos, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& editor = openWithChain ({ T::normalise }, c.attributes, c.tempo);
        editor.setDisplayTime ({ 0.0, 4.0 });
        EXPECT_EQ (editor.getWarning().isVisible(), c.warned);
    }
}

TEST_F (ClipEffectsEditorTest, TheNameLabelShowsOnHoverInTheAutomationPointColour)
{
    using T = ClipEffect::EffectType;
    auto& editor = openWithChain ({ T::volume, T::normalise });
    editor.setSize (editor.getWidth(), 60);
    auto& row = *editor.getRow (1);
    ASSERT_GE (row.getHeight(), 20);
    EXPECT_EQ (row.getLabelText(), "2. Normalise");

    // The colour is a global, so it is put back after each use. No fatal assertion stands between
    // change and restore, since one would return early and leave the red behind.
    const auto saved = automationPointBackground;
    automationPointBackground = juce::Colours::red;

    auto pixelInLabel = [&row]
    {
        juce::Image image (juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        row.paintEntireComponent (g, true);
        const auto box = row.getLabelBounds();
        return image.getPixelAt (box.getX() + 1, box.getY() + 1);   // clear of the centred text
    };

    // Null stands for the mouse being elsewhere and the row itself for a hover, so no pointer has
    // to move.
    row.updateEditorButtonsFor (nullptr);
    const auto idle = pixelInLabel();
    row.updateEditorButtonsFor (&row);
    const auto hovered = pixelInLabel();
    automationPointBackground = saved;

    // The gap between red and green is tested rather than red alone, because a light grey
    // background would also have a high red value.
    EXPECT_LT (idle.getRed() - idle.getGreen(), 100);       // no label without the mouse
    // Over black, 90 % of 255 still gives a red of about 230; over white, the green left is about
    // 25, so both limits hold.
    EXPECT_GE (hovered.getRed(), 200);                     // 90 % red over whatever lies below
    EXPECT_LE (hovered.getGreen(), 60);

    // A row under 20 pixels never shows it.
    editor.setSize (editor.getWidth(), 30);
    ASSERT_LT (row.getHeight(), 20);
    automationPointBackground = juce::Colours::red;
    row.updateEditorButtonsFor (&row);
    const auto small = pixelInLabel();
    automationPointBackground = saved;
    EXPECT_LT (small.getRed() - small.getGreen(), 100);
}

TEST_F (ClipEffectsEditorTest, ThePropertiesButtonSelectsAnEffectWithSettings)
{
    using T = ClipEffect::EffectType;
    auto& editor = openWithChain ({ T::normalise, T::reverse });
    auto* normalise = dynamic_cast<Selectable*> (&editor.getRow (0)->getEffect());
    ASSERT_NE (normalise, nullptr);
    selection->deselectAll();

    clickButton (*editor.getRow (0), ClipEffectEditor::EditorButtons::properties, 0);
    EXPECT_TRUE (selection->isSelected (normalise));

    // An effect without settings has no properties button.
    editor.getRow (1)->updateEditorButtonsFor (editor.getRow (1));
    // clickButton can't serve here, because it asserts that the button is visible.
    ASSERT_NE (editor.getRow (1)->getEditorButtons(), nullptr);
    EXPECT_FALSE (editor.getRow (1)->getEditorButtons()->getButton (ClipEffectEditor::EditorButtons::properties).isVisible());
}

TEST_F (ClipEffectsEditorTest, AnEffectRemovedWhileItsMenuIsOpenIsLeftAlone)
{
    using T = ClipEffect::EffectType;
    auto& editor = openWithChain ({ T::normalise, T::reverse });
    auto& row = *editor.getRow (1);
    // The click is made by hand because clickButton would pump the message loop and let the menu
    // run before the effect could be removed.
    row.updateEditorButtonsFor (&row);
    services.addAnswer (1 + ClipEffectEditor::moveBeforeBase);
    fervaline_test::MouseDriver (row.getEditorButtons()->getButton (ClipEffectEditor::EditorButtons::move)).click ({ 5.0f, 5.0f });

    // Before the menu runs, the effect goes.
    auto node = effectsNode();
    node.removeChild (1, nullptr);

    // The marker is posted after the click, so once it runs the menu has run as well. The flag is
    // shared so that a late callback still has something valid to write to if the wait times out.
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    ASSERT_TRUE (fervaline_test::pumpUntil ([done] { return *done; }));
    // Had the pending answer still been applied, reverse would be back in front of normalise.
    EXPECT_EQ (chainTypes(), "normalise");
}

TEST_F (ClipEffectsEditorTest, ThePropertiesButtonShowsTheEffectsPanelInThePropertiesPane)
{
    using T = ClipEffect::EffectType;
    // Declared before the pane, so the registrations are destroyed after it.
    SelectableClass::Registrations registrations;
    registerPropertyPanelClasses (registrations);

    struct Case { const char* name; int row; const char* panelRow; };
    const Case cases[] = {
        { "step volume", 0, "Step Length" },
        { "normalise",   1, "Peak level" },
        { "make mono",   2, "Make mono" },
        { "volume",      3, "Volume" },     // its volume-and-pan plug-in's panel
    };

    auto& editor = openWithChain ({ T::stepVolume, T::normalise, T::makeMono, T::volume });
    DetailComponentHolder pane (*selection);
    pane.setBounds (0, 0, 1000, 300);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        selection->deselectAll();
        // Waits for the previous case's panel to go; otherwise the next wait would succeed at once
        // on the old panel.
        ASSERT_TRUE (fervaline_test::pumpUntil ([&pane] { return pane.getPanel() == nullptr; }));

        clickButton (*editor.getRow (c.row), ClipEffectEditor::EditorButtons::properties, 0);
        ASSERT_TRUE (fervaline_test::pumpUntil ([&pane] { return pane.getPanel() != nullptr; }));
        EXPECT_NE (pane.getPanel()->getPropertySet().findComponent (c.panelRow), nullptr);
    }
}

TEST_F (ClipEffectsEditorTest, ARenderDeletedUnderARowShowsTheFileMissing)
{
    auto& editor = openWithChain ({ ClipEffect::EffectType::normalise });
    auto& row = *editor.getRow (0);

    // While the chain renders the row waits; once the render is read it shows it.
    EXPECT_FALSE (row.isShowingFileMissing());
    // The row is ready once it has a thumbnail, its summary is current and samples have been read.
    // The wait is long because the render comes first.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&row]
                                            {
                                                auto* t = row.getThumbnail();
                                                return t != nullptr && ! t->isSummaryStale() && t->getNumSamplesFinished() > 0;
                                            }, 30000));
    EXPECT_FALSE (row.isShowingFileMissing());

    const auto file = row.getThumbnail()->getAudioFile();
    ASSERT_TRUE (file.getFile().deleteFile());
    AudioFileManager::getInstance().checkFileForChanges (file);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&row] { return row.isShowingFileMissing(); }));

    // A change to the chain is on its way to a new render: no longer "missing".
    clipA().getClipEffects()->effectChanged();
    // No messages are pumped between the change and this check, so the row has to stop reporting a
    // missing file immediately.
    EXPECT_FALSE (row.isShowingFileMissing());
}

TEST_F (ClipEffectsEditorTest, ARowKeepsThePreviousRenderUntilTheNewOneHasSamples)
{
    auto& editor = openWithChain ({ ClipEffect::EffectType::normalise });
    auto& row = *editor.getRow (0);
    auto isRead = [] (SmartThumbnail* t) { return t != nullptr && ! t->isSummaryStale() && t->getNumSamplesFinished() > 0; };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return isRead (row.getThumbnail()); }, 30000));
    const auto first = row.getThumbnail()->getAudioFile();

    // A new level names a new file: the old render is kept while the new one is made and read.
    dynamic_cast<NormaliseEffect&> (row.getEffect()).level = -6.0;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return row.getThumbnail()->getAudioFile().getHash() != first.getHash(); }, 30000));
    ASSERT_NE (row.getPreviousThumbnail(), nullptr);
    EXPECT_EQ (row.getPreviousThumbnail()->getAudioFile().getHash(), first.getHash());

    // Once the new one is read, the next paint lets the old one go.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return isRead (row.getThumbnail()); }, 30000));
    juce::Image image (juce::Image::ARGB, juce::jmax (1, row.getWidth()), juce::jmax (1, row.getHeight()), true);
    juce::Graphics g (image);
    // Painting is what releases the old thumbnail, so the row is painted directly instead of
    // waiting for the window to repaint.
    row.paint (g);
    EXPECT_EQ (row.getPreviousThumbnail(), nullptr);
}

#include "trackitems/AudioStripTestFixture.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/edit/ClipEffectsEditor.h"
#include "ui/edit/sidebar/WarningComponent.h"

#include <fervaline_engine/model/clips/fervaline_ClipEffect.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;
using fervaline_test::AudioStripTest;

namespace
{
    /** Stands for the Edit tab: the rows find their selection manager through it. */
    struct SelectionHost  : public juce::Component,
                            public SelectionManager::ComponentWithSelectionManager
    {
        SelectionManager* manager = nullptr;
        SelectionManager* getSelectionManager() override    { return manager; }
    };
}

//==============================================================================
/** One track holding wave clip "A" (a 4 s sine) that shows its effect chain, in an edit window
    inside a component with a selection manager. */
class ClipEffectsEditorTest  : public AudioStripTest
{
protected:
    void SetUp() override
    {
        AudioStripTest::SetUp();
        applyColourScheme (ColourScheme());
        sine = makeSine ("sine");
    }

    void TearDown() override
    {
        window = nullptr;
        host = nullptr;
        AudioStripTest::TearDown();
    }

    /** Opens the clip with a chain of the kinds, made by the effects' own factory. */
    ClipEffectsEditor& openWithChain (std::initializer_list<ClipEffect::EffectType> kinds,
                                      const juce::String& clipAttributes = {}, const juce::String& tempo = {})
    {
        openRows (tempo + row ("t1", waveClip ("A", sine, 0.0, 4.0, "effectsVisible=\"1\" " + clipAttributes)));
        host = std::make_unique<SelectionHost>();
        host->manager = selection.get();
        host->setBounds (window->getBounds());
        host->addAndMakeVisible (*window);

        auto& clip = *dynamic_cast<AudioClipBase*> (clipNamed ("A"));
        juce::ValueTree effectsNode ("EFFECTS");

        for (auto k : kinds)
            effectsNode.appendChild (ClipEffect::create (k), nullptr);

        clip.state.appendChild (effectsNode, nullptr);
        EXPECT_TRUE (fervaline_test::pumpUntil ([&clip] { return clip.getClipEffects() != nullptr; }));
        relayOut();

        auto* editor = dynamic_cast<ClipEffectsEditor*> (stripNamed ("A")->getClipEffectsEditor());
        EXPECT_NE (editor, nullptr);
        editor->handleUpdateNowIfNeeded();
        return *editor;
    }

    AudioClipBase& clipA()                  { return *dynamic_cast<AudioClipBase*> (clipNamed ("A")); }
    juce::ValueTree effectsNode()           { return clipA().state.getChildWithName ("EFFECTS"); }

    juce::String chainTypes()
    {
        juce::StringArray types;

        for (const auto& e : effectsNode())
            types.add (e.getProperty ("type").toString());

        return types.joinIntoString (" ");
    }

    /** Shows the row's buttons as a hover does and clicks one; the menu gets the answer. */
    void clickButton (ClipEffectEditor& row, ClipEffectEditor::EditorButtons::Index which, int answer)
    {
        row.updateEditorButtonsFor (&row);
        ASSERT_NE (row.getEditorButtons(), nullptr);
        auto& button = row.getEditorButtons()->getButton (which);
        ASSERT_TRUE (button.isVisible());
        services.addAnswer (answer);
        fervaline_test::MouseDriver (button).click ({ 5.0f, 5.0f });

        // The menu runs from the message loop: a marker posted after it runs after it.
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        ASSERT_TRUE (fervaline_test::pumpUntil ([done] { return *done; }));
    }

    ProjectItem::Ptr sine;
    std::unique_ptr<SelectionHost> host;
};

//==============================================================================
TEST_F (ClipEffectsEditorTest, RowsShareTheHeightAndHideWithoutSourceTime)
{
    using T = ClipEffect::EffectType;
    auto& editor = openWithChain ({ T::volume, T::normalise, T::reverse });
    ASSERT_EQ (editor.getNumRows(), 3);
    ASSERT_FALSE (editor.getSourceRange().isEmpty());

    struct Case { int height; int rowHeight; };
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
    EXPECT_EQ (editor.getClipRange(), before);
}

TEST_F (ClipEffectsEditorTest, TheMoveMenuReordersTheChainWithUndo)
{
    using T = ClipEffect::EffectType;
    struct Case { const char* name; int row; int answer; const char* order; };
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

    clickButton (*editor.getRow (1), ClipEffectEditor::EditorButtons::add, (int) T::invert);
    EXPECT_EQ (chainTypes(), "volume normalise invert reverse");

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
    const juce::String twoTempos = "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/>"
                                   "<TEMPO startBeat=\"4\" bpm=\"90\"/></TEMPOSEQUENCE>";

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

    row.updateEditorButtonsFor (nullptr);
    const auto idle = pixelInLabel();
    row.updateEditorButtonsFor (&row);
    const auto hovered = pixelInLabel();
    automationPointBackground = saved;

    EXPECT_LT (idle.getRed() - idle.getGreen(), 100);       // no label without the mouse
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
    ASSERT_NE (editor.getRow (1)->getEditorButtons(), nullptr);
    EXPECT_FALSE (editor.getRow (1)->getEditorButtons()->getButton (ClipEffectEditor::EditorButtons::properties).isVisible());
}

TEST_F (ClipEffectsEditorTest, AnEffectRemovedWhileItsMenuIsOpenIsLeftAlone)
{
    using T = ClipEffect::EffectType;
    auto& editor = openWithChain ({ T::normalise, T::reverse });
    auto& row = *editor.getRow (1);
    row.updateEditorButtonsFor (&row);
    services.addAnswer (1 + ClipEffectEditor::moveBeforeBase);
    fervaline_test::MouseDriver (row.getEditorButtons()->getButton (ClipEffectEditor::EditorButtons::move)).click ({ 5.0f, 5.0f });

    // Before the menu runs, the effect goes.
    auto node = effectsNode();
    node.removeChild (1, nullptr);

    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    ASSERT_TRUE (fervaline_test::pumpUntil ([done] { return *done; }));
    EXPECT_EQ (chainTypes(), "normalise");
}

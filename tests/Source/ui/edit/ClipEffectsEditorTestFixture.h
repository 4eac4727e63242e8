#pragma once

#include "trackitems/AudioStripTestFixture.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/edit/ClipEffectsEditor.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_ClipEffect.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

//==============================================================================
/** Stands for the Edit tab: the rows find their selection manager through it. */
struct SelectionHost  : public juce::Component,
                        public fervaline_engine::SelectionManager::ComponentWithSelectionManager
{
    fervaline_engine::SelectionManager* manager = nullptr;
    fervaline_engine::SelectionManager* getSelectionManager() override    { return manager; }
};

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
    ClipEffectsEditor& openWithChain (std::initializer_list<fervaline_engine::ClipEffect::EffectType> kinds,
                                      const juce::String& clipAttributes = {}, const juce::String& tempo = {})
    {
        juce::ValueTree effects ("EFFECTS");

        for (auto k : kinds)
            effects.appendChild (fervaline_engine::ClipEffect::create (k), nullptr);

        return openWithEffects (effects, clipAttributes, tempo);
    }

    /** Opens the clip with that EFFECTS tree. */
    ClipEffectsEditor& openWithEffects (const juce::ValueTree& effects,
                                        const juce::String& clipAttributes = {}, const juce::String& tempo = {})
    {
        openRows (tempo + row ("t1", waveClip ("A", sine, 0.0, 4.0, "effectsVisible=\"1\" " + clipAttributes)));
        host = std::make_unique<SelectionHost>();
        host->manager = selection.get();
        host->setBounds (window->getBounds());
        host->addAndMakeVisible (*window);

        auto& clip = clipA();
        clip.state.appendChild (effects, nullptr);
        EXPECT_TRUE (pumpUntil ([&clip] { return clip.getClipEffects() != nullptr; }));
        relayOut();

        auto* editor = dynamic_cast<ClipEffectsEditor*> (stripNamed ("A")->getClipEffectsEditor());
        EXPECT_NE (editor, nullptr);
        editor->handleUpdateNowIfNeeded();
        return *editor;
    }

    fervaline_engine::AudioClipBase& clipA()    { return *dynamic_cast<fervaline_engine::AudioClipBase*> (clipNamed ("A")); }
    juce::ValueTree effectsNode()               { return clipA().state.getChildWithName ("EFFECTS"); }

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
        MouseDriver (button).click ({ 5.0f, 5.0f });
        waitForMessageLoop();
    }

    /** The menus run from the message loop: a marker posted after one runs after it. */
    static void waitForMessageLoop()
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        ASSERT_TRUE (pumpUntil ([done] { return *done; }));
    }

    fervaline_engine::ProjectItem::Ptr sine;
    std::unique_ptr<SelectionHost> host;
};

} // namespace fervaline_test

#pragma once

#include "ClipEffectEditor.h"

#include <fervaline_engine/model/clips/fervaline_ClipEffects.h>
#include <fervaline_engine/selection/fervaline_Selectable.h>
#include <fervaline_engine/utilities/fervaline_AsyncFunctionCaller.h>

namespace fervaline_engine { class EditViewState; }

class WarningComponent;

//==============================================================================
/**
    Lies over an audio clip's strip while the clip shows its effect chain: one row per effect,
    top to bottom in chain order, each showing that effect's rendered output over the part of
    the source the strip shows. The tempo warning shows for a clip following the tempo across a
    tempo change (the rows are drawn at the first tempo).

    Made and owned by the AudioStripBase, which calls setDisplayTime with the clip time it shows.
    Rows are rebuilt from the message loop after the chain changes. Message thread only.
*/
class ClipEffectsEditor  : public juce::Component,
                           private fervaline_engine::ClipEffects::Listener,
                           private fervaline_engine::SelectableListener
{
public:
    ClipEffectsEditor (fervaline_engine::EditViewState&, fervaline_engine::ClipEffects&);
    ~ClipEffectsEditor() override;

    /** The part of the clip the strip shows, in clip time; NaN ends change nothing. */
    void setDisplayTime (juce::Range<double> visibleClipTime);

    /** Null once the clip's list has gone. */
    fervaline_engine::ClipEffects* getClipEffects() const noexcept  { return effects.get(); }

    juce::Range<double> getSourceRange() const noexcept     { return sourceRange; }
    juce::Range<double> getClipRange() const noexcept       { return clipRange; }

    /** The row slots, index = place in the chain; null for an effect of kind none. */
    int getNumRows() const noexcept                         { return editors.size(); }
    ClipEffectEditor* getRow (int i) const noexcept         { return editors[i]; }

    WarningComponent& getWarning() const noexcept           { return *warning; }

    /** Runs the pending rebuild, thumbnail check and layout now (they normally wait for the
        message loop). */
    void handleUpdateNowIfNeeded()                          { caller.handleUpdateNowIfNeeded(); }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    enum { rebuildId = 0, thumbnailsId = 1, relayoutId = 2 };

    fervaline_engine::EditViewState& viewState;
    juce::WeakReference<fervaline_engine::ClipEffects> effects;
    fervaline_engine::AudioClipBase& clip;
    juce::Range<double> sourceRange, clipRange;
    juce::OwnedArray<ClipEffectEditor> editors;
    fervaline_engine::AsyncFunctionCaller caller;
    std::unique_ptr<WarningComponent> warning;

    void rebuildEditors();
    void updateThumbnails();
    void relayout();
    void updateWarning (double sourceLength, double offset);

    void effectsChanged() override;
    void effectAdded (fervaline_engine::ClipEffect&) override;
    void effectRemoved (fervaline_engine::ClipEffect&) override;
    void effectsReordered() override;
    void effectsRendered() override;

    void selectableObjectChanged (fervaline_engine::Selectable*) override;
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipEffectsEditor)
};

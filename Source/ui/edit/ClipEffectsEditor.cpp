#include "ClipEffectsEditor.h"
#include "sidebar/WarningComponent.h"
#include "trackitems/StripComponent.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

//==============================================================================
ClipEffectsEditor::ClipEffectsEditor (EditViewState& vs, ClipEffects& e)
    : viewState (vs), effects (&e), clip (e.clip)
{
    warning = std::make_unique<WarningComponent>();
    addChildComponent (*warning);
    warning->setAlwaysOnTop (true);
    warning->setWarningText (TRANS ("When using multiple tempo changes effect editing will not be aligned with playback."));

    addMouseListener (this, true);
    e.addListener (this);
    clip.addSelectableListener (this);

    caller.addFunction (rebuildId, [this] { rebuildEditors(); });
    caller.addFunction (thumbnailsId, [this] { updateThumbnails(); });
    caller.addFunction (relayoutId, [this] { relayout(); });
    caller.updateAsync (rebuildId);
}

ClipEffectsEditor::~ClipEffectsEditor()
{
    if (effects != nullptr)
        effects->removeListener (this);

    if (Selectable::isSelectableValid (&clip))
        clip.removeSelectableListener (this);

    removeMouseListener (this);
    warning = nullptr;
    editors.clear();
}

//==============================================================================
void ClipEffectsEditor::rebuildEditors()
{
    auto* sm = SelectionManager::findSelectionManager (this);

    if (sm != nullptr && effects != nullptr)
    {
        for (int i = 0; i < effects->objects.size(); ++i)
        {
            auto* e = effects->objects.getUnchecked (i);

            if (auto* existing = editors[i]; existing == nullptr || &existing->getEffect() != e)
            {
                auto row = createClipEffectEditor (viewState, *sm, *e);

                if (i < editors.size())
                    editors.set (i, row.release(), true);
                else
                    editors.add (row.release());
            }

            if (auto* row = editors[i])
            {
                addAndMakeVisible (row);
                row->toBack();
            }
        }
    }

    resized();
}

void ClipEffectsEditor::updateThumbnails()
{
    for (auto* row : editors)
        if (row != nullptr)
            row->updateThumbnail();
}

void ClipEffectsEditor::relayout()
{
    resized();

    for (auto* row : editors)
        if (row != nullptr && row->getEffect().getType() == ClipEffect::EffectType::stepVolume)
            row->resized();
}

void ClipEffectsEditor::resized()
{
    auto area = getLocalBounds();

    if (auto* strip = findParentComponentOfClass<StripComponent>(); strip != nullptr && ! clipRange.isEmpty())
    {
        const int x0 = getLocalPoint (strip, juce::Point<int> (strip->itemTimeToXInt (clipRange.getStart()), 0)).x;
        const int x1 = getLocalPoint (strip, juce::Point<int> (strip->itemTimeToXInt (clipRange.getEnd()), 0)).x;
        area = area.withLeft (x0).withRight (juce::jmax (x0, x1));
    }

    const int n = editors.size();

    if (n > 0)
    {
        const int rowHeight = area.getHeight() / n;
        const bool hidden = area.getWidth() < 1 || area.getHeight() < 1 || sourceRange.isEmpty();

        for (auto* row : editors)
        {
            const auto band = area.removeFromTop (rowHeight);

            if (row == nullptr)
                continue;

            row->setVisible (! hidden);

            if (! hidden)
            {
                row->setSourceTimeRange (sourceRange);
                row->setBounds (band);
            }
        }
    }

    warning->setBounds (getLocalBounds().removeFromBottom (14).removeFromLeft (14).translated (1, -16));
    repaint();
}

//==============================================================================
void ClipEffectsEditor::setDisplayTime (juce::Range<double> visible)
{
    for (auto* row : editors)
        if (row != nullptr)
            row->updateEditorButtons();

    if (std::isnan (visible.getStart()) || std::isnan (visible.getEnd()) || effects == nullptr)
        return;

    const double offset = clip.getOffset();
    const double speedRatio = effects->getClipTiming().speedRatio;
    const double sourceLength = clip.getSourceLength();

    updateWarning (sourceLength, offset);

    const double contentLength = clip.isLooping() ? clip.getLoopLength() - offset
                                                  : (sourceLength - offset) / speedRatio;
    const auto newClipRange = juce::Range<double> (visible.getStart(),
                                                   juce::jmax (visible.getStart(), juce::jmin (contentLength, visible.getEnd())));
    const double loopStart = clip.isLooping() ? clip.getLoopStart() : 0.0;
    const auto shifted = newClipRange + (offset + loopStart);
    const auto newSourceRange = juce::Range<double> (shifted.getStart() * speedRatio, shifted.getEnd() * speedRatio);

    const bool changed = newSourceRange != sourceRange || newClipRange != clipRange;
    sourceRange = newSourceRange;
    clipRange = newClipRange;

    if (changed)
        resized();
}

void ClipEffectsEditor::updateWarning (double sourceLength, double offset)
{
    if (! clip.getAutoTempo())
    {
        warning->setVisible (false);
        return;
    }

    auto& tempo = clip.edit.getTempoSequence();
    const double start = clip.getStart();

    if (auto* first = tempo.getTempoAt (start))
        warning->setVisible (first != tempo.getTempoAt (start + sourceLength - offset));
}

//==============================================================================
void ClipEffectsEditor::paint (juce::Graphics& g)
{
    // The part of the strip past the clip's content.
    if (auto* strip = findParentComponentOfClass<StripComponent>())
    {
        const int x = getLocalPoint (strip, juce::Point<int> (strip->itemTimeToXInt (clipRange.getEnd()), 0)).x;
        g.setColour (contrastingTextColour (background, 0.25f));
        g.fillRect (getLocalBounds().withLeft (x));
    }
}

void ClipEffectsEditor::mouseEnter (const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseEnter (e.getEventRelativeTo (p));
}

void ClipEffectsEditor::mouseExit (const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseExit (e.getEventRelativeTo (p));
}

//==============================================================================
void ClipEffectsEditor::effectsChanged()
{
    caller.updateAsync (thumbnailsId);
}

void ClipEffectsEditor::effectAdded (ClipEffect&)
{
    caller.updateAsync (thumbnailsId);
    caller.updateAsync (rebuildId);
}

void ClipEffectsEditor::effectRemoved (ClipEffect& e)
{
    for (int i = 0; i < editors.size(); ++i)
    {
        if (auto* row = editors[i]; row != nullptr && &row->getEffect() == &e)
        {
            editors.remove (i);
            break;
        }
    }

    caller.updateAsync (thumbnailsId);
    caller.updateAsync (rebuildId);
}

void ClipEffectsEditor::effectsReordered()
{
    caller.updateAsync (thumbnailsId);
    caller.updateAsync (rebuildId);
}

void ClipEffectsEditor::effectsRendered()
{
    caller.updateAsync (thumbnailsId);
}

void ClipEffectsEditor::selectableObjectChanged (Selectable*)
{
    caller.updateAsync (relayoutId);
}

/*
 * Fills a property row with a warp-marker editor for the clip, using the clip's own context.
 */
#include "WarpTimePreviewComponent.h"
#include "WarpTimeComponent.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>

using namespace fervaline_engine;

namespace
{
    juce::String helpText()
    {
        // The key name is put in after translation, so the sentence and the name are translated
        // separately.
        return TRANS ("Click in time bar to create markers; Shift click to remove; Hold XYYX to disable snapping.")
                 .replace ("XYYX", TRANS ("ctrl"));
    }
}

WarpTimePreviewComponent::WarpTimePreviewComponent (AudioClipBase& clip, const SelectableList& selection)
    : PropertyComp (PropertyId ("WarpEditor"), helpText(), selection)
{
    // Without a manager no child is made and the row stays empty, hence the null check in
    // resized().
    if (auto* wtm = clip.getWarpTimeManager())
    {
        component = std::make_unique<WarpTimeComponent> (*wtm, new ClipBasedWarpTimeComponentContext (clip), clip.getLoopInfo());
        addAndMakeVisible (*component);
    }
}

WarpTimePreviewComponent::~WarpTimePreviewComponent()
{
    component = nullptr;
}

void WarpTimePreviewComponent::resized()
{
    if (component != nullptr)
        component->setBounds (getLocalBounds());
}

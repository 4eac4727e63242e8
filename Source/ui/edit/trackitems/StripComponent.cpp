#include "StripComponent.h"
#include "StripComponentButtons.h"

using namespace fervaline_engine;

StripComponent::StripComponent (Clip& c, SelectionManager& sm)
    : TrackItemComponent (c, sm, true), clip (&c), label (std::make_unique<StripLabel>())
{
}

StripComponent::~StripComponent()
{
    setButtons (nullptr);
    deleteAllChildren();
    label = nullptr;
}

void StripComponent::showButtons()
{
    if (getButtons() == nullptr)
        setButtons (new StripComponentButtons (clip.get(), this, true));
}

juce::String StripComponent::getTooltip()
{
    return TRANS ("Click to select this clip; hold down shift/ctrl/alt to select multiple clips") + "$clip";
}

bool StripComponent::hitTest (int, int)
{
    auto mods = juce::ModifierKeys::getCurrentModifiers();

    // With Shift and Alt the lane takes the clicks; a grouped clip's group strip takes its clicks.
    if (mods.isShiftDown() && mods.isAltDown())
        return false;

    return ! clip->isGrouped();
}

void StripComponent::paint (juce::Graphics& g)
{
    TrackItemComponent::paint (g);

    if (getHeight() > buttonBarHeight)
        label->paint (g, *this, clip->getName(), false, nullptr, clip->getColour());
}

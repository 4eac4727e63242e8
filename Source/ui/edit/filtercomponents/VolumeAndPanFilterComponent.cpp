#include "VolumeAndPanFilterComponent.h"

using namespace fervaline_engine;

VolumeAndPanFilterComponent::VolumeAndPanFilterComponent (VolumeAndPanFilter& f, SelectionManager& sm)
    : FilterComponent (f, sm), fader (f), lastEnabled (f.isEnabled())
{
    addAndMakeVisible (fader);
}

VolumeAndPanFilterComponent::~VolumeAndPanFilterComponent() = default;

void VolumeAndPanFilterComponent::resized()
{
    FilterComponent::resized();
    fader.setBounds (getTextArea().withTrimmedRight (3));
}

void VolumeAndPanFilterComponent::changeToSelectable()
{
    FilterComponent::changeToSelectable();

    if (auto* f = getFilter(); f != nullptr && f->isEnabled() != lastEnabled)
    {
        lastEnabled = f->isEnabled();
        repaint();
    }

    fader.repaint();
}

#include "VcaFilterComponent.h"

using namespace fervaline_engine;

VcaFilterComponent::VcaFilterComponent (VcaFilter& f, SelectionManager& sm)
    : FilterComponent (f, sm, nullptr, true), fader (f), lastEnabled (f.isEnabled())
{
    addAndMakeVisible (fader);
}

VcaFilterComponent::~VcaFilterComponent() = default;

void VcaFilterComponent::resized()
{
    FilterComponent::resized();
    fader.setBounds (getTextArea());
}

void VcaFilterComponent::objectChanged()
{
    FilterComponent::objectChanged();

    if (auto* f = getFilter(); f != nullptr && f->isEnabled() != lastEnabled)
    {
        lastEnabled = f->isEnabled();
        repaint();
    }

    fader.repaint();
}

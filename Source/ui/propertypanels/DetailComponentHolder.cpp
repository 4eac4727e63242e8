#include "DetailComponentHolder.h"
#include "../ColourVariables.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>

DetailComponentHolder::DetailComponentHolder (fervaline_engine::SelectionManager& manager)
    : selectionManager (manager)
{
    setName ("Detail holder");
    setOpaque (true);
    selectionManager.addChangeListener (this);
}

DetailComponentHolder::~DetailComponentHolder()
{
    clearPanel();
    selectionManager.removeChangeListener (this);
}

void DetailComponentHolder::setPanel (std::unique_ptr<UIPropertyPanel> newPanel)
{
    clearPanel();
    panel = std::move (newPanel);

    if (panel != nullptr)
    {
        addAndMakeVisible (*panel);
        resized();
    }
}

void DetailComponentHolder::clearPanel()
{
    // A panel's own teardown may change the selection, which calls back here.
    if (clearing)
        return;

    const juce::ScopedValueSetter<bool> guard (clearing, true);
    panel = nullptr;
}

void DetailComponentHolder::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}

void DetailComponentHolder::resized()
{
    if (panel != nullptr)
        panel->setBounds (getLocalBounds());
}

void DetailComponentHolder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

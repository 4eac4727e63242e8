/*
 * Fills a panel row with one OptionComp that offers the given choices, and forwards refresh and
 * layout to it while drawing the drop highlight over it.
 */
#include "ChoicePropertyComp.h"
#include "OptionComp.h"

ChoicePropertyComp::ChoicePropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                        const fervaline_engine::SelectableList& newSelection, const juce::StringArray& choices,
                                        fervaline_engine::AutomatableParameter::Ptr parameter)
    : PropertyComp (newId, newTooltip, newSelection),
      AutomationParameterDropTargetComp (std::move (parameter)),
      option (std::make_unique<OptionComp> (choices))
{
    option->setTooltip (newTooltip);
    addAndMakeVisible (*option);
}

// OptionComp is incomplete in the header, so the unique_ptr's deletion has to be compiled here.
ChoicePropertyComp::~ChoicePropertyComp() = default;

void ChoicePropertyComp::refresh()
{
    option->refresh();
}

void ChoicePropertyComp::resized()
{
    option->setBounds (getLocalBounds());
}

void ChoicePropertyComp::paintOverChildren (juce::Graphics& g)
{
    paintDropHighlight (g, *this);
}

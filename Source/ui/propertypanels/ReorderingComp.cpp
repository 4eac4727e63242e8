#include "ReorderingComp.h"
#include "PropertyComp.h"

ReorderingComp::ReorderingComp()
{
    addChangeListener (this);
}

ReorderingComp::~ReorderingComp()
{
    removeChangeListener (this);
}

void ReorderingComp::refresh()
{
    auto* row = dynamic_cast<PropertyComp*> (getParentComponent());
    const auto words = juce::StringArray::fromTokens (row != nullptr ? row->getValue().toString() : juce::String(), false);

    if (words != getItems())
    {
        setItems (words);
        sendChangeMessage();
    }
}

void ReorderingComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* row = dynamic_cast<PropertyComp*> (getParentComponent()))
    {
        const auto text = getItems().joinIntoString (" ");

        if (text != row->getValue().toString())
        {
            PropertyComp::startUndoTimerForUserChange (*this);
            row->setValue (text);
        }
    }
}

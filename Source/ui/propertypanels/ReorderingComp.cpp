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

    // Only the user's moves are sent: a change message from here would arrive later and write
    // this order back over whatever the value has become meanwhile.
    if (words != getItems())
        setItems (words);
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

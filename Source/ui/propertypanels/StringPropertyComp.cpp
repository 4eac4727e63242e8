#include "StringPropertyComp.h"
#include "StringPropComp.h"

StringPropertyComp::StringPropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                        const fervaline_engine::SelectableList& newSelection,
                                        bool multiLine, bool readOnly, float width)
    : LabeledPropertyComp (newId, newTooltip, newSelection, width)
{
    showLabel = true;
    setWantsKeyboardFocus (true);
    setEditor (textBox = new StringPropComp (*this, multiLine, readOnly));
}

StringPropertyComp::~StringPropertyComp()
{
    // A panel rebuilt while the user types must not lose the text.
    if (textBox->hasKeyboardFocus (true))
        textBox->commit();
}

void StringPropertyComp::focusGained (FocusChangeType)
{
    if (textBox->isShowing())
        textBox->grabKeyboardFocus();
}

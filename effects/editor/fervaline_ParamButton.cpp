/*
 * Keeps a button's lit state and one parameter in step: a click writes to the shared juce::Value,
 * whose change notice returns through an async update that sets the toggle state.
 */
#include "fervaline_ParamButton.h"

#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

ParamButton::ParamButton (const juce::String& text, const juce::Path& icon, bool strokeIcon,
                          FervalineAudioProcessor& p, int index, float on, bool toggle)
    : IconButton (text, icon, strokeIcon, 2),
      processor (p), parameterIndex (index), value (p.getParameterAsValue (index)),
      onValue (on), toggleMode (toggle)
{
    value.addListener (this);
    setToggleState ((float) value.getValue() == onValue, juce::dontSendNotification);
}

ParamButton::~ParamButton()
{
    value.removeListener (this);
    cancelPendingUpdate();
}

void ParamButton::clicked()
{
    // With onValue 2 the flip threshold is 1, so a value of 1 goes to 2 and 2 goes to 0.
    if (! toggleMode)
        value = onValue;
    else
        value = (float) value.getValue() > onValue * 0.5f ? 0.0f : onValue;
}

void ParamButton::valueChanged (juce::Value&)
{
    triggerAsyncUpdate();
}

void ParamButton::handleAsyncUpdate()
{
    setToggleState ((float) value.getValue() == onValue, juce::dontSendNotification);
}

} // namespace fervaline

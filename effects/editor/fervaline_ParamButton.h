#pragma once

#include "fervaline_IconButton.h"

namespace fervaline
{

class FervalineAudioProcessor;

//==============================================================================
/**
    An IconButton bound to a parameter: on while the parameter's plain value is onValue. A click
    sets onValue (radio mode) or flips between 0 and onValue (toggle mode: 0 when the value is
    above half of onValue). Writes go through the parameter's binding (snapped, clamped, the host
    told); changes from anywhere reach the toggle state once per message-loop turn. Message thread
    only.
*/
class ParamButton  : public IconButton,
                     private juce::AsyncUpdater,
                     private juce::Value::Listener
{
public:
    ParamButton (const juce::String& text, const juce::Path& icon, bool strokeIcon,
                 FervalineAudioProcessor&, int parameterIndex, float onValue, bool toggleMode);
    ~ParamButton() override;

    int getParameterIndex() const noexcept      { return parameterIndex; }

protected:
    /** @internal */
    void clicked() override;

private:
    FervalineAudioProcessor& processor;
    const int parameterIndex;
    juce::Value value;
    const float onValue;
    const bool toggleMode;

    void handleAsyncUpdate() override;
    void valueChanged (juce::Value&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamButton)
};

} // namespace fervaline

/*
 * Shows a parameter's value as text that can be dragged or, after a double-click, typed over. A
 * press stores the starting proportion, the drag writes new proportions inside one change gesture,
 * and the release closes it. While the text editor is open, a global mouse listener brings presses
 * from elsewhere to mouseDown, which commits the text and closes the editor. Numbers are read
 * through the binding, while the juce::Value reports changes.
 */
#include "fervaline_ParamReadout.h"
#include "fervaline_PluginLookAndFeel.h"

#include <effects/framework/fervaline_FervalineAudioProcessor.h>

#include <cmath>

namespace fervaline
{

namespace
{
    /** 250 pixels of drag cover the whole range. */
    constexpr float proportionPerPixel = 0.004f;

    /** "nan", or a text that starts like a number but reads as none that is finite ("1e999").
        Texts such as "-inf" are left to the parameter's own reading ("-INF dB"). */
    bool isNonFiniteNumber (const juce::String& text)
    {
        auto t = text.trimStart();

        if (t.startsWithChar ('-') || t.startsWithChar ('+'))
            t = t.substring (1);

        if (t.startsWithIgnoreCase ("nan"))
            return true;

        // The finite test needs a leading digit or dot: "-inf" leaves "inf" after the sign and
        // passes as readable, while "1e999" overflows to infinity and is caught.
        return (juce::CharacterFunctions::isDigit (t[0]) || t[0] == '.') && ! std::isfinite (text.getDoubleValue());
    }
}

ParamReadout::ParamReadout (FervalineAudioProcessor& p, int index, juce::Justification j)
    : processor (p), parameterIndex (index), value (p.getParameterAsValue (index)),
      binding (p.getParameterState(), juce::String (p.getParameterIDText (index))),
      justification (j)
{
    value.addListener (this);
}

ParamReadout::~ParamReadout()
{
    // A click after the window went must not reach a dead read-out; the typing is dropped.
    if (listeningToDesktop)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);

    valueEditor.reset();
    // Closes a gesture left open by a drag still in progress, so the host gets an end for its
    // begin.
    endGesture();
    value.removeListener (this);
    cancelPendingUpdate();
}

juce::RangedAudioParameter* ParamReadout::getParameterObject() const
{
    // An index outside the list gives null here, and the cast gives null for other parameter
    // classes, so callers test the result.
    if (auto* p = processor.getParameters()[parameterIndex])
        return dynamic_cast<juce::RangedAudioParameter*> (p);

    return nullptr;
}

float ParamReadout::getNormalisedValue() const
{
    const auto v = binding.value != nullptr ? binding.value->load() : 0.0f;
    const auto& range = binding.range;
    auto n = (v - range.start) / (range.end - range.start);

    // A drag adds to this proportion, so it has to carry the range's skew or the value would jump
    // on the first move. With range 0 to 100 and skew 0.5, a value of 25 gives 0.25, then 0.5.
    if (range.skew != 1.0f)
        n = std::pow (n, range.skew);

    return n;
}

juce::String ParamReadout::getValueText() const
{
    auto* parameter = getParameterObject();

    if (processor.hasValueToText (parameterIndex) && parameter != nullptr)
        return parameter->getText (parameter->getValue(), 1000).trim();

    const auto interval = binding.range.interval;
    // An interval of 1 or more shows whole numbers and 0.5 shows one decimal; 0.01, or 0 for a
    // continuous range, shows two.
    const int decimals = interval >= 1.0f ? 0 : (interval >= 0.1f ? 1 : 2);
    const auto v = binding.value != nullptr ? binding.value->load() : 0.0f;
    const auto number = decimals == 0 ? juce::String ((juce::int64) std::llround (v)) : juce::String (v, decimals);
    const auto label = parameter != nullptr ? parameter->getLabel().trimEnd() : juce::String();

    return (number + " " + label).trim();
}

void ParamReadout::setJustification (juce::Justification j)
{
    justification = j;
    repaint();
}

//==============================================================================
void ParamReadout::mouseDown (const juce::MouseEvent& event)
{
    // Clicks elsewhere arrive here too while typing (a global listener): in this read-out's space.
    const auto e = event.getEventRelativeTo (this);
    const bool inside = getLocalBounds().contains (e.getPosition());

    // A press inside an open editor passes both this test and the one below, so it neither
    // restarts a drag nor ends the typing.
    if (isEnabled() && valueEditor == nullptr && inside)
    {
        if (e.getNumberOfClicks() == 1)
            dragStartProportion = getNormalisedValue();
        else if (e.getNumberOfClicks() == 2)
            showValueEditor();

        return;
    }

    if (! inside)
        hideValueEditor (true);
}

void ParamReadout::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || e.eventComponent != this || valueEditor != nullptr)
        return;

    const auto down = e.getMouseDownPosition().toFloat().roundToInt().toFloat();
    // Up and right both raise the value. The distance is measured from the press, not the last
    // event: from 0.5, 50 pixels up and 25 right add 75 * 0.004 = 0.3, giving 0.8.
    const auto delta = (down.y - e.position.y) + (e.position.x - down.x);
    const auto proportion = delta * proportionPerPixel + dragStartProportion;

    if (auto* parameter = binding.parameter)
    {
        // The gesture opens on the first movement rather than on the press, so a plain click sends
        // the host no empty gesture.
        if (! gestureOpen)
        {
            parameter->beginChangeGesture();
            gestureOpen = true;
        }

        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, proportion));
    }
}

void ParamReadout::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        endGesture();
}

// Harmless when no gesture is open, which lets both the release and the destructor call it.
void ParamReadout::endGesture()
{
    if (gestureOpen && binding.parameter != nullptr)
        binding.parameter->endChangeGesture();

    gestureOpen = false;
}

//==============================================================================
void ParamReadout::showValueEditor()
{
    valueEditor = std::make_unique<CentredTextEditor>();
    addAndMakeVisible (*valueEditor);

    if (auto* lf = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
        valueEditor->setFont (lf->getDefaultFont().withPointHeight (13.0f));

    valueEditor->justification = justification;
    valueEditor->setText (getValueText());
    valueEditor->setSelectAllWhenFocused (true);
    valueEditor->addListener (this);
    valueEditor->setOpaque (false);
    valueEditor->setBounds (getLocalBounds());
    // Keyboard focus can be taken only by a component that is on screen.
    if (valueEditor->isShowing())
        valueEditor->grabKeyboardFocus();

    valueEditor->moveCaretTo (valueEditor->getTotalNumChars(), false);
    valueEditor->selectAll();
    repaint();

    juce::Desktop::getInstance().addGlobalMouseListener (this);
    listeningToDesktop = true;
}

void ParamReadout::hideValueEditor (bool commit)
{
    if (valueEditor == nullptr)
        return;

    // The text has to be read before the editor is destroyed on the next step.
    if (commit)
        commitText (valueEditor->getText());

    valueEditor.reset();
    repaint();

    if (listeningToDesktop)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);

    listeningToDesktop = false;
}

void ParamReadout::commitText (const juce::String& text)
{
    if (isNonFiniteNumber (text))
        return;

    auto* parameter = getParameterObject();

    if (processor.hasTextToValue (parameterIndex) && parameter != nullptr)
    {
        const auto normalised = parameter->getValueForText (text);

        // jlimit lets a NaN through, since its comparisons all fail, so the value is tested before
        // the clamp.
        if (! std::isfinite (normalised))
            return;

        // Through the parameter object, in a gesture, so that the host's automation sees it.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
        parameter->endChangeGesture();
        return;
    }

    // Reads the leading number and ignores what follows, so "12.5 Hz" gives 12.5 and the unit may
    // stay in the text. This is a plain value, unlike the 0 to 1 proportion above.
    const auto plain = (float) text.getDoubleValue();

    if (binding.parameter != nullptr && std::isfinite (plain))
    {
        binding.parameter->beginChangeGesture();
        binding.setValue (plain);
        binding.parameter->endChangeGesture();
    }
}

//==============================================================================
void ParamReadout::valueChanged (juce::Value&)
{
    // Several changes before the message loop runs merge into one update.
    triggerAsyncUpdate();
}

void ParamReadout::paint (juce::Graphics& g)
{
    // The editor is not opaque, so text drawn here would show through behind the typing.
    if (valueEditor != nullptr)
        return;

    g.setColour (findColour (isEnabled() ? PluginLookAndFeel::accentColourId
                                         : PluginLookAndFeel::faintForegroundColourId, false));

    if (auto* lf = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
        g.setFont (lf->getDefaultFont().withPointHeight (13.0f));

    g.drawText (getValueText(), getLocalBounds(), justification, true);
}

void ParamReadout::resized()
{
    if (valueEditor != nullptr)
        valueEditor->setBounds (getLocalBounds());
}

} // namespace fervaline

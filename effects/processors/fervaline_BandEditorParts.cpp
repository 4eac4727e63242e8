/*
 * Draws and wires the shared pieces of the band editors. A press on a band button writes the
 * band's state parameter and a selection value shared with the owner, and changes to that
 * parameter come back through a listener that repaints the button. Panels know nothing of their
 * owner's layout and report presses and releases through two callbacks. A band's menu is built
 * state item first and remove item last, shown asynchronously, and its result can then go to
 * applyBandStateResult, which tells the caller whether the item was one of its own.
 */
#include "fervaline_BandEditorParts.h"

#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

namespace fervaline
{

namespace
{
    // Fills with whatever colour g holds, so callers set the colour first. Without a shared
    // instance or a shape for the index, nothing is drawn and the background stays as it was.
    void drawIcon (juce::Graphics& g, int icon, juce::Rectangle<float> area)
    {
        auto* instances = PluginLookAndFeelInstances::getInstance();

        if (instances == nullptr)
            return;

        auto path = instances->getIconSet().getShape (icon);

        if (path.isEmpty())
            return;

        // The true keeps the icon's proportions, so in an oblong area it fits the shorter way
        // rather than stretching.
        g.fillPath (path, path.getTransformToScaleToFit (area, true));
    }

    juce::Colour lookColour (juce::Component& c, int id, juce::Colour fallback)
    {
        // LookAndFeel::findColour asserts on an id that was not registered, hence the test first.
        // The test asks the look and feel alone: a colour set on the component itself has no
        // effect here while the look and feel lacks the id.
        return c.getLookAndFeel().isColourSpecified (id) ? c.findColour (id) : fallback;
    }
}

juce::Colour getBandColour (int band, int numBands)
{
    // The divisor is at least 1, so a count of 0 cannot divide by zero. Band 2 of 6 gets hue 0.33,
    // a green; band 0 stays red for any count.
    return juce::Colours::red.withHue ((float) band / (float) juce::jmax (1, numBands))
                             .withBrightness (0.85f)
                             .withSaturation (0.75f);
}

//==============================================================================
BandButton::BandButton (FervalineAudioProcessor& p, const juce::String& stateID, int bandNumber, juce::Colour c,
                        juce::Value selected, StateRule rule)
    : state (p.getParameterState(), stateID),
      selectedBand (selected),
      bandIndex (bandNumber - 1),
      colour (c),
      nextState (std::move (rule))
{
    // The binding reads and writes the state, while this Value is there to hear of changes made
    // elsewhere, such as by the host. It needs state.parameter, which the initialiser list has
    // already set.
    stateValue.referTo (p.getParameterAsValue (p.getParameters().indexOf (state.parameter)));
    stateValue.addListener (this);
    setName ("Band " + juce::String (bandNumber));
}

BandButton::~BandButton()
{
    stateValue.removeListener (this);
}

int BandButton::getState() const
{
    // The parameter is stored as a float, so it is rounded rather than truncated: 0.9999 counts as
    // 1 (on). A binding without a parameter reads as 0, which is bandRemoved.
    return (int) std::nearbyint (valueOf (state));
}

void BandButton::paint (juce::Graphics& g)
{
    const auto on = getState() == 1;
    g.setColour (on ? colour : colour.withAlpha (0.5f));
    g.fillRect (getLocalBounds().reduced (2));
    g.setColour (lookColour (*this, PluginLookAndFeel::baseColourId, juce::Colours::black));
    // Removed and off bands look alike here: any state but 1 gets the faded fill and icon 20.
    drawIcon (g, on ? 19 : 20, getLocalBounds().reduced (5).toFloat());
}

void BandButton::mouseDown (const juce::MouseEvent&)
{
    // The rule sees the state before the press, and its result decides both writes below, so
    // parameter and selection agree. bandIndex counts from 0, and -1 stands for no selection.
    const auto next = nextState (getState());
    state.setValue ((float) next);
    selectedBand = next == 1 ? bandIndex : -1;
}

//==============================================================================
void GlobalPanelButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The highlighted and down flags are ignored, so the button looks the same while hovered or
    // pressed.
    g.setColour (lookColour (*this, PluginLookAndFeel::foregroundColourId, juce::Colours::grey));
    g.fillRect (getLocalBounds().reduced (2));
    g.setColour (lookColour (*this, PluginLookAndFeel::baseColourId, juce::Colours::black));
    drawIcon (g, 2, getLocalBounds().reduced (3).toFloat());
}

//==============================================================================
FloatingPanel::FloatingPanel (float cornerSize, std::function<void()> closePanels, std::function<void()> relayoutEditor)
    : corner (cornerSize), close (std::move (closePanels)), relayout (std::move (relayoutEditor))
{
}

void FloatingPanel::paint (juce::Graphics& g)
{
    // The half pixel inset puts the 1 px outline on whole pixels and keeps it inside the bounds.
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (lookColour (*this, PluginLookAndFeel::baseColourId, juce::Colours::black).withAlpha (0.5f));
    g.fillRoundedRectangle (box, corner);

    const auto accent = lookColour (*this, PluginLookAndFeel::accentColourId, juce::Colours::white);
    g.setColour (accent);
    g.drawRoundedRectangle (box, corner, 1.0f);
    // The two strokes cross between (5, 4) and (12, 11), inside the corner that mouseDown tests;
    // move both together.
    g.drawLine (5.0f, 4.0f, 12.0f, 11.0f);
    g.drawLine (12.0f, 4.0f, 5.0f, 11.0f);
}

void FloatingPanel::mouseDown (const juce::MouseEvent& e)
{
    // Set for a press anywhere on the panel, the close mark included, and cleared by mouseUp.
    beingDragged = true;
    // Converted to the panel's own coordinates, so the corner test also holds for an event that
    // reached it from another component.
    const auto p = e.getEventRelativeTo (this).getPosition();

    if (p.x <= 12 && p.y <= 12)
        close();
}

void FloatingPanel::mouseUp (const juce::MouseEvent&)
{
    // Cleared before the callback, so a layout that asks isBeingDragged() already gets false and
    // can put the panel back at its handle.
    beingDragged = false;
    relayout();
}

void FloatingPanel::layoutColumns (FervalineAudioProcessorEditor& editor, const juce::Array<juce::Component*>& controls, int numColumns)
{
    auto area = getLocalBounds().reduced (5, 1);
    // Whole pixels: a 380 px panel leaves 370, and 4 columns get 92 each with 2 px over. The lower
    // limit of 1 keeps a column count of 0 from dividing by zero.
    const auto width = area.getWidth() / juce::jmax (1, numColumns);

    for (auto* c : controls)
        editor.layoutComponent (c, width, area);
}

//==============================================================================
juce::Rectangle<int> placeBandPanel (juce::Point<float> h, juce::Rectangle<int> e)
{
    // 190 is half the panel's width. In an editor from 0 to 800, a handle at 100 gives -90, raised
    // to 15; one at 700 gives 510, whose right edge 890 passes 785, so x becomes 405. The right
    // limit is applied last and wins when the two conflict.
    auto x = juce::jmax ((int) h.x - 190, e.getX() + 15);

    if (x + 380 > e.getRight() - 15)
        x = e.getRight() - 395;

    // With the editor's bottom at 300, a handle at 200 is below 160 and sends the panel to 35 px
    // under the top; one at 100 puts it at 185 to 275.
    const auto y = h.y > (float) (e.getBottom() - 140) ? e.getY() + 35 : e.getBottom() - 115;
    return { x, y, 380, 90 };
}

juce::Slider* addPanelKnob (FervalineAudioProcessorEditor& editor, juce::Component& panel, int index, const juce::String& labelText)
{
    auto attached = editor.getProcessor().createAttachedSlider (index);
    // The raw pointer is taken before the pair is moved away below, because the label and the
    // read-out still need it afterwards.
    auto* slider = attached.first.get();

    if (slider != nullptr)
    {
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 60, 18);
        slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    }

    editor.addSliderControlTo (panel, index, std::move (attached));

    // Looked up after the slider was added, since the editor makes the label for a control it has
    // been given.
    if (auto* label = dynamic_cast<juce::Label*> (editor.getLabelForControl (slider)))
    {
        label->setText (labelText, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
    }

    if (slider != nullptr)
        editor.registerParameterComponentIn (panel, new ParamReadout (editor.getProcessor(), index, juce::Justification::centred), slider);

    return slider;
}

void showBandPopupMenu (juce::Component& editor, juce::PopupMenu menu, std::function<void (int)> handleResult)
{
    // The menu returns at once and answers later, when the editor may have been deleted; the safe
    // pointer turns null in that case. The handler is copied into the callback for the same
    // reason.
    juce::Component::SafePointer<juce::Component> safe (&editor);
    menu.showMenuAsync (juce::PopupMenu::Options(), [safe, handleResult] (int result)
    {
        // PopupMenu reports 0 when it is dismissed without a choice.
        if (safe != nullptr && result != 0)
            handleResult (result);
    });
}

//==============================================================================
void centreLabelOf (FervalineAudioProcessorEditor& editor, juce::Component& control, const juce::String& text)
{
    if (auto* label = dynamic_cast<juce::Label*> (editor.getLabelForControl (&control)))
    {
        if (text.isNotEmpty())
            label->setText (text, juce::dontSendNotification);

        label->setJustificationType (juce::Justification::centred);
    }
}

namespace
{
    // Ids start at 1 because 0 means a dismissed menu. An effect's own items must use ids from 4
    // on, or applyBandStateResult would take them for these.
    enum BandStateItem { enableItem = 1, disableItem, removeItem };
}

void addBandStateItem (juce::PopupMenu& menu, const MultipleFilterEditor::Band& band)
{
    // A removed band also gets Enable, as does a band without a parameter, which reads as 0.
    if ((int) std::nearbyint (valueOf (band.enabled)) == bandOn)
        menu.addItem (disableItem, juce::translate ("Disable"));
    else
        menu.addItem (enableItem, juce::translate ("Enable"));
}

void addBandRemoveItem (juce::PopupMenu& menu)
{
    menu.addSeparator();
    menu.addItem (removeItem, juce::translate ("Remove"));
}

bool applyBandStateResult (MultipleFilterEditor::Band& band, int result)
{
    switch (result)
    {
        case enableItem:    band.enabled.setValue (bandOn); return true;
        case disableItem:   band.enabled.setValue (bandOff); return true;
        case removeItem:    band.enabled.setValue (bandRemoved); return true;
        // An id from the effect's own items leaves the band untouched, and false tells the caller
        // to handle it.
        default:            return false;
    }
}

} // namespace fervaline

/*
 * Lets the user drag the main control surface unit and its extenders into order in a modal dialog.
 * MCUOrder reads the stored text into a list of unit numbers, the rows show and move entries of
 * that list, and OK writes it back and tells the controller manager. Until then changes live only
 * in the content component's order, so Cancel drops them. Positions in order are list rows; the
 * values are unit numbers, with 0 for the main unit.
 */
#include "MCUOrderDialog.h"
#include "../ColourVariables.h"
#include "../StandardButton.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    // Marks drags that start from these rows; a row ignores a drag with another description.
    const char* const dragDescription = "MCUOrderListItem";

    int getXTCount()
    {
        // Asking for the count does not create a manager. Without one there are no extenders, and
        // the list shows a single row.
        auto* manager = ExternalControllerManager::getInstanceWithoutCreating();
        return manager != nullptr ? manager->getXTCount() : 0;
    }
}

//==============================================================================
juce::Array<int> MCUOrder::read (const juce::String& xtIndices, int xtCount)
{
    // With two extenders, "2 0 5" becomes 2, 0 once the 5 is dropped, and then 2, 0, 1, 3 once the
    // missing units are added. An empty setting gives 0, 1, 2, 3.
    juce::StringArray tokens;
    tokens.addTokens (xtIndices, " \n\r\t", {});
    tokens.removeEmptyStrings();

    juce::Array<int> result;

    // A token with anything but digits in it counts as unit 0.
    for (auto& t : tokens)
        result.add (t.containsOnly ("0123456789") ? t.getIntValue() : 0);

    // Going backwards keeps the indices still to be visited valid after a removal.
    for (int i = result.size(); --i >= 0;)
        if (result.getUnchecked (i) > xtCount)
            result.remove (i);

    // Units 0 to 3 are all present after this, whatever the count, so toSetting has its four
    // entries. Absent extenders that were dropped above come back behind the present units, which
    // lets getNumRows hide them by cutting off the end.
    for (int unit = 0; unit < 4; ++unit)
        result.addIfNotAlreadyThere (unit);

    return result;
}

juce::String MCUOrder::toSetting (const juce::Array<int>& order)
{
    // Writes the first four entries separated by spaces, a form that read takes back.
    return juce::String (order[0]) + " " + juce::String (order[1]) + " " + juce::String (order[2]) + " " + juce::String (order[3]);
}

juce::String MCUOrder::getUnitName (int unit)
{
    return unit == 0 ? TRANS ("Main unit") : TRANS ("Extender #") + juce::String (unit);
}

//==============================================================================
/** One unit: drawn by name, dragged by the mouse, and a place to drop another. */
class MCUOrderContentComp::Row  : public juce::Component,
                                  public juce::DragAndDropTarget
{
public:
    explicit Row (MCUOrderContentComp& o) : owner (o)   {}

    // The list reuses row components, so the row number and selection are set anew here each time
    // and not in the constructor.
    void update (int newRow, bool isSelected)
    {
        row = newRow;
        selected = isSelected;
        repaint();
    }

    int getRow() const noexcept     { return row; }

    void paint (juce::Graphics& g) override
    {
        if (selected)
            g.fillAll (contrastingTextColour (containerBackground, 0.1f));

        g.setColour (contrastingTextColour (containerBackground, 1.0f));
        // The name is looked up in the owner's order at paint time, so a repaint is enough to show
        // a moved unit.
        g.drawText (MCUOrder::getUnitName (owner.order[row]), getLocalBounds().reduced (1), juce::Justification::centredLeft, true);

        if (showArrow)
        {
            const auto h = (float) getHeight();
            juce::Path arrow;
            arrow.addArrow ({ 0.0f, h / 2.0f, 10.0f, h / 2.0f }, 0.0f, h - 4.0f, 10.0f);
            g.setColour (glow);
            g.fillPath (arrow);
        }
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        owner.list.selectRowsBasedOnModifierKeys (row, e.mods, false);
        dragStarted = false;
    }

    void mouseDrag (const juce::MouseEvent&) override
    {
        // Mouse drag events keep coming while the button is down; the flag lets only the first of
        // a gesture start a drag.
        if (! dragStarted)
        {
            dragStarted = true;
            owner.startDragging (dragDescription, this);
        }
    }

    void mouseUp (const juce::MouseEvent&) override     { dragStarted = false; }

    bool isInterestedInDragSource (const SourceDetails& d) override     { return d.description.toString() == dragDescription; }

    void itemDragEnter (const SourceDetails& d) override
    {
        // A row shows no arrow for itself, since dropping it there would move nothing.
        if (d.sourceComponent.get() != this)
        {
            showArrow = true;
            repaint();
        }
    }

    void itemDragExit (const SourceDetails&) override
    {
        showArrow = false;
        repaint();
    }

    void itemDropped (const SourceDetails& d) override
    {
        showArrow = false;
        repaint();

        // The source component is the row that passed itself to startDragging, and its current row
        // number tells where the unit comes from.
        if (auto* source = dynamic_cast<Row*> (d.sourceComponent.get()); source != nullptr && source != this)
            owner.moveRow (source->row, row);
    }

private:
    MCUOrderContentComp& owner;
    int row = 0;
    bool selected = false, dragStarted = false, showArrow = false;
};

//==============================================================================
MCUOrderContentComp::MCUOrderContentComp()
    : order (MCUOrder::read (GlobalFunctions::getSettingValue (SettingKeys::xtIndices).toString(), getXTCount()))
{
    list.setRowHeight (18);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    okButton = std::make_unique<StandardButton> (TRANS ("OK"), 3, juce::String());
    cancelButton = std::make_unique<StandardButton> (TRANS ("Cancel"), 3, juce::String());
    addAndMakeVisible (*okButton);
    addAndMakeVisible (*cancelButton);

    okButton->onClick = [this]
    {
        // The new order is stored before the manager is asked to refresh its own and update the
        // devices. With no manager running, only the setting changes.
        GlobalFunctions::setSettingValue (SettingKeys::xtIndices, MCUOrder::toSetting (order));

        if (auto* manager = ExternalControllerManager::getInstanceWithoutCreating())
        {
            manager->refreshXTOrder();
            manager->updateAllDevices();
        }

        closeWith (1);
    };

    cancelButton->onClick = [this] { closeWith (0); };
    setSize (350, 250);
}

MCUOrderContentComp::~MCUOrderContentComp()
{
    // Detached before the members are destroyed, so that the list cannot ask for rows while this
    // object is being torn down.
    list.setModel (nullptr);
}

void MCUOrderContentComp::moveRow (int from, int to)
{
    // Positions outside the order and drops onto the same place are ignored.
    if (! juce::isPositiveAndBelow (from, order.size()) || ! juce::isPositiveAndBelow (to, order.size()) || from == to)
        return;

    // The moved unit stays the selected one.
    order.move (from, to);
    // The entry is taken out and put in at the new index, not swapped: moving 0 to 2 in 0, 1, 2, 3
    // gives 1, 2, 0, 3. The unit therefore ends up at the row selected next.
    list.updateContent();
    list.selectRow (to);
    list.repaint();
}

int MCUOrderContentComp::getNumRows()
{
    // One main unit plus the extenders: a count of 2 shows three rows, though order still holds
    // the fourth unit.
    return juce::jmin (order.size(), getXTCount() + 1);
}

juce::Component* MCUOrderContentComp::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    auto* r = dynamic_cast<Row*> (existing);

    if (r == nullptr)
    {
        // The list hands over ownership of the old component with this call, so one that cannot be
        // reused must be deleted here; deleting null does nothing.
        delete existing;
        r = new Row (*this);
    }

    r->update (row, isSelected);
    return r;
}

void MCUOrderContentComp::closeWith (int result)
{
    // Ends the modal loop in runModal. Outside a dialog window the call has no effect.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void MCUOrderContentComp::paint (juce::Graphics& g)
{
    g.setColour (contrastingTextColour (containerBackground, 0.7f));
    g.drawFittedText (TRANS (getHintText()), getLocalBounds().reduced (4).removeFromTop (25), juce::Justification::centred, 5);
}

void MCUOrderContentComp::resized()
{
    // At 350 by 250 the list runs from y 33 to 225, below the hint, and the buttons from 227 to
    // 249, each 171 wide.
    list.setBounds (4, 33, getWidth() - 8, getHeight() - 58);
    const int w = getWidth() / 2 - 4;
    okButton->setBounds (2, list.getBottom() + 2, w, 22);
    cancelButton->setBounds (okButton->getRight() + 4, list.getBottom() + 2, w, 22);
}

void MCUOrderContentComp::runModal (juce::Component* parent)
{
    auto area = parent != nullptr ? parent->getScreenBounds()
                                  : juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    // Created before the window, which does not own it, so the window is destroyed first and never
    // holds a dangling content pointer. Its size is set before it is handed over because the
    // window takes its own size from the content.
    auto content = std::make_unique<MCUOrderContentComp>();
    content->setSize (juce::jmin (350, area.getWidth() - 16), juce::jmin (250, area.getHeight() - 16));

    juce::DialogWindow window (TRANS ("Unit Order"), containerBackground, true, true);
    window.setContentNonOwned (content.get(), true);
    window.setCentrePosition (area.getCentre());
    window.setVisible (true);
    window.toFront (true);

    // Blocks until a button calls closeWith or the window is closed otherwise. The result is not
    // used, as OK has already stored the order.
    window.runModalLoop();
}

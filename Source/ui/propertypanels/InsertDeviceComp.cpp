/*
 * Shows and edits the device that the selected inserts use on one side, send or return. refresh()
 * looks up the inserts' device names in the list taken at construction and passes the resulting
 * text and icon to the name field. A press on the field calls back into showDeviceMenu(), which
 * fetches a new list, builds a menu from it and writes the chosen name to the inserts. Devices are
 * stored by name, while the alias, when there is one, is what the user sees.
 */
#include "InsertDeviceComp.h"
#include "SelectedObjects.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"
#include "../RenderingHelpers.h"

#include <fervaline_engine/plugins/fervaline_InsertFilter.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // Returns the stored value itself by reference, so the same helper serves reading and writing
    // on both sides.
    juce::CachedValue<juce::String>& deviceNameOf (InsertFilter& insert, InsertFilterSelectableClass::DeviceComp::Side side)
    {
        return side == InsertFilterSelectableClass::DeviceComp::Side::input ? insert.inputDevice : insert.outputDevice;
    }

    // The pointer stays owned by the shared graphics, so callers copy the drawable. Icon::none
    // gives null.
    const juce::Drawable* drawableFor (InsertFilterSelectableClass::DeviceComp::DeviceNameComp::Icon icon)
    {
        using Icon = InsertFilterSelectableClass::DeviceComp::DeviceNameComp::Icon;
        auto& graphics = PredefinedGraphics::getInstance();

        switch (icon)
        {
            case Icon::audio:   return graphics.waveIcon.get();
            case Icon::midi:    return graphics.midiIcon.get();
            case Icon::other:   return graphics.folderIcon.get();
            case Icon::none:    break;
        }

        return nullptr;
    }
}

//==============================================================================
InsertFilterSelectableClass::DeviceComp::DeviceList InsertFilterSelectableClass::DeviceComp::DeviceList::fetch (Side side)
{
    DeviceList list;
    InsertFilter::getDeviceNames (list.names, list.aliases, list.audioBits, list.midiBits, side == Side::input);
    return list;
}

// The base class is given the row's id, which depends on the side. The list must be filled before
// refresh() runs, since refresh() looks up names and icons in it.
InsertFilterSelectableClass::DeviceComp::DeviceComp (const SelectableList& selection, Side s)
    : LabeledPropertyComp (PropertyId (s == Side::input ? "Return Device" : "Send Device"), {}, selection, 4.0f),
      side (s),
      devices (DeviceList::fetch (s)),
      nameComp (new DeviceNameComp (*this))
{
    setEditor (nameComp);
    refresh();
}

InsertFilterSelectableClass::DeviceComp::~DeviceComp() = default;

// Selected filters that are not inserts are left out, so the result can be empty. It is collected
// again at each use and not kept, because the selection can change.
juce::Array<InsertFilter*> InsertFilterSelectableClass::DeviceComp::getInserts() const
{
    juce::Array<InsertFilter*> inserts;

    for (auto* f : AudioFilterBaseSelectableClass::getSelectedFilters (getSelection()))
        if (auto* insert = dynamic_cast<InsertFilter*> (f))
            inserts.add (insert);

    return inserts;
}

int InsertFilterSelectableClass::DeviceComp::findCommonIndex (const juce::Array<InsertFilter*>& inserts,
                                                              const DeviceList& list, Side side)
{
    int common = -1;

    for (auto* insert : inserts)
    {
        const int index = list.names.indexOf (deviceNameOf (*insert, side).get());

        // An insert with no device, or with one that is not listed, has no vote: indices 2, -1, 2
        // give 2.
        if (index < 0)
            continue;

        // Two listed devices that differ settle the result at once: indices 2, -1, 3 give -2.
        if (common >= 0 && index != common)
            return -2;

        common = index;
    }

    return common;
}

juce::String InsertFilterSelectableClass::DeviceComp::getNoDeviceText (Side side, bool plural)
{
    if (side == Side::input)
        return "<" + (plural ? TRANS ("No inputs") : TRANS ("No input")) + ">";

    return "<" + (plural ? TRANS ("No outputs") : TRANS ("No output")) + ">";
}

juce::PopupMenu InsertFilterSelectableClass::DeviceComp::createDeviceMenu (const juce::Array<InsertFilter*>& inserts,
                                                                           const DeviceList& list, Side side)
{
    juce::PopupMenu menu;
    auto& graphics = PredefinedGraphics::getInstance();

    for (int i = 0; i < list.names.size(); ++i)
    {
        // Starts false for an empty selection, so nothing is ticked then. One insert with another
        // device, or with none, clears the tick, which is stricter than findCommonIndex().
        bool everyInsertUsesIt = ! inserts.isEmpty();

        for (auto* insert : inserts)
            everyInsertUsesIt = everyInsertUsesIt && deviceNameOf (*insert, side).get() == list.names[i];

        juce::PopupMenu::Item item (list.aliases[i].isNotEmpty() ? list.aliases[i] : list.names[i]);
        // IDs start at 1 because JUCE's menus return 0 when dismissed without a choice. Entry 0
        // becomes item 1, and applyMenuChoice() subtracts the 1 again.
        item.itemID = i + 1;
        item.isTicked = everyInsertUsesIt;

        // The copy lets the menu item own its image, while the shared graphics keep theirs.
        if (auto* icon = list.audioBits[i] ? graphics.waveIcon.get() : graphics.midiIcon.get())
            item.image = icon->createCopy();

        menu.addItem (std::move (item));
    }

    menu.addItem (noDeviceItemId, getNoDeviceText (side, false));
    return menu;
}

bool InsertFilterSelectableClass::DeviceComp::applyMenuChoice (const juce::Array<InsertFilter*>& inserts,
                                                               const DeviceList& list, Side side, int itemId)
{
    juce::String name;

    // No device is stored as an empty name. With three listed devices, IDs 1 to 3 pick entries 0
    // to 2, and an ID such as 0 or 4 returns before any insert is touched.
    if (itemId == noDeviceItemId)
        name = {};
    else if (itemId >= 1 && itemId <= list.names.size())
        name = list.names[itemId - 1];
    else
        return false;

    // Inserts that already hold the name are not written to, so picking the present device again
    // leaves their state alone.
    for (auto* insert : inserts)
        if (deviceNameOf (*insert, side).get() != name)
            deviceNameOf (*insert, side) = name;

    return ! inserts.isEmpty();
}

void InsertFilterSelectableClass::DeviceComp::showDeviceMenu()
{
    const auto inserts = getInserts();
    // The same list must serve the menu and the choice, since an item ID is only a position in it.
    // A second fetch after the menu could map the ID to another device.
    const auto list = DeviceList::fetch (side);
    const auto menu = createDeviceMenu (inserts, list, side);
    const auto choice = ApplicationServices::get().showMenu (menu);

    // The menu ran a loop of its own: the selection may have gone meanwhile.
    const auto stillSelected = getInserts();

    // A dismissed menu gives 0 and ends here. The choice goes to the inserts selected now, not to
    // the pointers collected before the menu opened.
    if (choice > 0 && ! stillSelected.isEmpty())
    {
        startUndoTimerForUserChange (*this);
        applyMenuChoice (stillSelected, list, side, choice);
    }
}

void InsertFilterSelectableClass::DeviceComp::refresh()
{
    // The index from findCommonIndex() selects one of three displays: a listed device with its
    // icon, the text for differing devices, or the no-device text, worded in the plural when more
    // than one object is selected.
    const auto inserts = getInserts();
    const int index = findCommonIndex (inserts, devices, side);
    using Icon = DeviceNameComp::Icon;

    if (index >= 0)
    {
        const auto icon = devices.audioBits[index] ? Icon::audio : devices.midiBits[index] ? Icon::midi : Icon::other;
        nameComp->show (devices.aliases[index].isNotEmpty() ? devices.aliases[index] : devices.names[index], icon);
    }
    else if (index == -2)
    {
        nameComp->show ("<" + TRANS ("Multiple outputs") + ">", Icon::none);
    }
    else
    {
        nameComp->show (getNoDeviceText (side, getSelection().size() > 1), Icon::none);
    }
}

void InsertFilterSelectableClass::DeviceComp::paint (juce::Graphics& g)
{
    // The label has the top half to itself, over the field's full width.
    const int labelHeight = getHeight() / 2;
    g.setColour (textColour);
    g.setFont (getFontForRowHeight (labelHeight));
    g.drawFittedText (getLabelText(), 6, 0, juce::jmax (0, getWidth() - 6), labelHeight, juce::Justification::centredLeft, 1);
}

void InsertFilterSelectableClass::DeviceComp::resized()
{
    // The label takes the top half; the field the bottom half, inset.
    auto area = getLocalBounds();
    // In a row 40 high the field gets the lower 20 and is 16 high after the inset. With an odd
    // height such as 41, both halves are 20 and one line stays free between them.
    nameComp->setBounds (area.removeFromBottom (area.getHeight() / 2).reduced (4, 2));
}

//==============================================================================
InsertFilterSelectableClass::DeviceComp::DeviceNameComp::DeviceNameComp (DeviceComp& o)
    : owner (o)
{
}

void InsertFilterSelectableClass::DeviceComp::DeviceNameComp::show (const juce::String& text, Icon newIcon)
{
    repaint();

    // An unchanged text and icon keep the present drawable, which saves copying it at each refresh
    // of the row.
    if (text == getName() && newIcon == icon)
        return;

    setName (text);
    icon = newIcon;

    if (auto* d = drawableFor (icon))
        drawable = d->createCopy();
    else
        drawable = nullptr;
}

juce::Colour InsertFilterSelectableClass::DeviceComp::DeviceNameComp::getContrastingColour()
{
    return containerBackground.contrasting (1.0f);
}

// The text's start depends on the icon. In a field 20 high the icon is a 16 by 16 square from x =
// 8 to 24 and the text begins at 30; without an icon it begins at 8. The width is limited to zero
// or more, so a very narrow field does not get a negative one.
void InsertFilterSelectableClass::DeviceComp::DeviceNameComp::paint (juce::Graphics& g)
{
    const auto colour = getContrastingColour();
    const bool highlighted = isMouseOverOrDragging();
    g.setColour (colour.withAlpha (highlighted ? 0.3f : 0.15f));
    g.fillRect (getLocalBounds());

    int textX = 8;

    if (drawable != nullptr)
    {
        const auto side = (float) juce::jmax (0, getHeight() - 4);
        drawable->drawWithin (g, { 8.0f, 2.0f, side, side }, juce::RectanglePlacement::centred, 1.0f);
        textX = getHeight() + 10;
    }

    g.setColour (colour);
    g.setFont (getFontForRowHeight (getHeight()));
    g.drawText (getName(), textX, 0, juce::jmax (0, getWidth() - textX - 2), getHeight(),
                juce::Justification::centredLeft, true);
}

void InsertFilterSelectableClass::DeviceComp::DeviceNameComp::mouseDown (const juce::MouseEvent&)
{
    repaint();
    owner.showDeviceMenu();
}

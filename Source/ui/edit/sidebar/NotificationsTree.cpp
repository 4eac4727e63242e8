/*
 * Turns an array of notification ValueTrees into the rows of a flat tree view. refresh() deletes
 * the old items and makes a new one for each entry; an item works out its texts and picture once
 * and paints from them. On top of each row lies an overlay with the delete and action buttons.
 * Deleting goes through the centre, and the action depends on the notification's type property.
 * Since a refresh destroys the overlays, it must not run directly inside one of their button
 * callbacks.
 */
#include "NotificationsTree.h"
#include "ImageLibrary.h"
#include "../../ColourVariables.h"
#include "../../PredefinedGraphics.h"
#include "../StripWindow.h"
#include "misc/ApplicationHelpers.h"
#include "misc/OpenWithSystemHandler.h"
#include "projects/ContentTypes.h"
#include "projects/NotificationCentre.h"
#include "ui/macros/ActionContext.h"
#include "ui/plugins/NewPluginDragSource.h"

#include <fervaline_engine/utilities/fervaline_FileDragList.h>

namespace
{
    constexpr int buttonSize = 14;

    juce::String getTimeText (const juce::ValueTree& notification)
    {
        // A missing property gives a void value. Text such as "soon" fails the character test, and
        // the row then has no time.
        const auto& time = notification[NotificationIDs::time];
        const auto text = time.toString().trim();

        // A file's text that is not a number would read as 1970.
        if (time.isVoid() || text.isEmpty() || ! text.containsOnly ("-0123456789"))
            return {};

        // The flags ask for date and time, without seconds and on the 12-hour clock.
        return juce::Time ((juce::int64) time).toString (true, true, false, false);
    }

    juce::Image getPicture (const juce::ValueTree& notification)
    {
        // An image property wins outright: the file is not tried, even if the text yields no
        // picture.
        if (notification.hasProperty (NotificationIDs::image))
            return ImageLibrary::getImageFromText (notification[NotificationIDs::image].toString());

        if (notification.hasProperty (NotificationIDs::file))
        {
            const auto file = notification[NotificationIDs::file].toString();
            return NotificationsTree::NotificationItemTree::createThumbnailImage (contentTypeForPath (file), file);
        }

        return {};
    }

    // The pointer refers to a shape held by the PredefinedGraphics instance, so the caller must
    // not delete it; null means there is no symbol for the format.
    const juce::Path* getPluginFormatShape (const juce::String& text)
    {
        auto& graphics = PredefinedGraphics::getInstance();

        switch (getPluginFormatIconKind (text))
        {
            case PluginFormatIcon::audioUnit:   return &graphics.auFormatShape;
            case PluginFormatIcon::vst3:        return &graphics.vst3FormatShape;
            case PluginFormatIcon::vst:         return &graphics.vstFormatShape;
            case PluginFormatIcon::internal:    return &graphics.builtInFormatShape;
            case PluginFormatIcon::none:        break;
        }

        return nullptr;
    }

    std::unique_ptr<juce::Drawable> makeSymbol (const juce::Path& shape, float alpha)
    {
        auto symbol = std::make_unique<juce::DrawablePath>();
        symbol->setPath (shape);
        symbol->setFill (textColour.withMultipliedAlpha (alpha));
        return symbol;
    }

    void setSymbol (juce::DrawableButton& button, const juce::Path& shape)
    {
        auto normal = makeSymbol (shape, 0.65f);
        auto over = makeSymbol (shape, 0.8f);
        // The button makes its own copies of the drawables, so both may be destroyed on return.
        button.setImages (normal.get(), over.get());
    }
}

//==============================================================================
NotificationsTree::NotificationsTree (const juce::Array<juce::ValueTree>& list, NotificationCentre* centreForDeletes)
    : notificationList (list), centre (centreForDeletes)
{
}

void NotificationsTree::refresh()
{
    // Deletes the old items, which the tree owns; pointers to them are invalid from here on.
    clearSubItems();

    // addSubItem takes ownership of each new item, and the rows keep the array's order.
    for (auto& notification : notificationList)
        addSubItem (new NotificationItemTree (notification, font, centre));

    treeHasChanged();

    if (auto* view = getOwnerView())
        view->repaint();
}

void NotificationsTree::setUpTreeView (juce::TreeView& view)
{
    // A hidden root, no open buttons and no indent make the tree look like a plain list.
    view.setRootItemVisible (false);
    view.setOpenCloseButtonsVisible (false);
    view.setIndentSize (0);
    view.getViewport()->setScrollBarThickness (10);
}

//==============================================================================
NotificationsTree::NotificationItemTree::NotificationItemTree (const juce::ValueTree& n, const juce::Font& f, NotificationCentre* centreForDeletes)
    : notification (n),
      name (n[NotificationIDs::name].toString()),
      timeText (getTimeText (n)),
      description (n[NotificationIDs::description].toString()),
      picture (getPicture (n)),
      font (f),
      centre (centreForDeletes)
{
}

int NotificationsTree::NotificationItemTree::getItemHeight() const
{
    // The cast applies to the font height alone: at 15.8 it gives 15, so 45 with a description (a
    // title and two lines) and 15 without.
    const auto textHeight = (int) font.getHeight() * (description.isNotEmpty() ? 3 : 1);
    // The 12 is the gap of 4 below the box plus the inset of 4 at its top and bottom. With a text
    // height of 45, a picture raises the content to 50 and the row to 62; without one the row is
    // 57.
    return juce::jmax (textHeight, picture.isValid() ? 50 : 0) + 12;
}

std::unique_ptr<juce::Component> NotificationsTree::NotificationItemTree::createItemComponent()
{
    return std::make_unique<OverlayComponent> (notification, centre);
}

void NotificationsTree::NotificationItemTree::paintItem (juce::Graphics& g, int width, int height)
{
    auto area = juce::Rectangle<int> (0, 0, width, height).withTrimmedBottom (4);

    if (auto* view = getOwnerView(); view != nullptr && view->getViewport()->isVerticalScrollBarShown())
        area.removeFromRight (2);

    g.setColour (textColour.withAlpha (0.08f));
    g.fillRoundedRectangle (area.toFloat(), 2.0f);

    if (picture.isValid())
    {
        // In a row 62 high the box is 58, so the picture gets a square of 50, as getItemHeight()
        // planned.
        auto square = area.removeFromLeft (area.getHeight()).reduced (4);
        g.setOpacity (1.0f);    // the fill's alpha would otherwise fade the picture
        g.drawImageWithin (picture, square.getX(), square.getY(), square.getWidth(), square.getHeight(),
                           juce::RectanglePlacement::centred);
    }

    area = area.reduced (4);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));

    // With a centre both buttons can show, so 28 is kept free. At width 200 with no scroll bar the
    // row ends at x 168, where the action button begins.
    auto titleRow = area.removeFromTop ((int) font.getHeight()).withTrimmedRight (centre != nullptr ? 2 * buttonSize : buttonSize);
    const auto bold = font.boldened();

    g.setColour (textColour);
    g.setFont (bold);
    // The name takes its bold width plus 8, and the time gets the rest. In a row of 160, a name
    // 100.3 wide takes 109 and leaves 51; a very long name leaves nothing.
    g.drawFittedText (name, titleRow.removeFromLeft ((int) std::ceil (bold.getStringWidthFloat (name)) + 8),
                      juce::Justification::bottomLeft, 1);

    if (timeText.isNotEmpty())
    {
        g.setColour (textColour.withMultipliedAlpha (0.4f));
        g.setFont (font.withHeight (font.getHeight() * 0.75f));
        g.drawFittedText (timeText, titleRow, juce::Justification::bottomLeft, 1);
    }

    if (notification.hasProperty (NotificationIDs::description))
    {
        // Up to two lines, matching the three line heights that getItemHeight() allows with the
        // title.
        g.setColour (textColourDim);
        g.setFont (font);
        g.drawFittedText (description, area.withTrimmedTop (2), juce::Justification::topLeft, 2);
    }
}

juce::var NotificationsTree::NotificationItemTree::getDragSourceDescription()
{
    const auto file = notification[NotificationIDs::file].toString();

    // An empty value tells the tree view that this row cannot be dragged.
    if (file.isEmpty())
        return {};

    // The kind comes from the file's path here, while the overlay's action goes by the type
    // property, so the two can differ for one notification.
    switch (contentTypeForPath (file))
    {
        case ContentType::audioFile:    return fervaline_engine::FileDragList::toVar (juce::File (file), 0);
        case ContentType::plugin:       return createNewPluginDragDescription (file);
        default:                        return {};
    }
}

juce::Image NotificationsTree::NotificationItemTree::createThumbnailImage (int contentType, const juce::String& text)
{
    const juce::Path* shape = nullptr;

    if (contentType == ContentType::audioFile)
        shape = &PredefinedGraphics::getInstance().syncType0Shape;
    else if (contentType == ContentType::plugin)
        shape = getPluginFormatShape (text);

    // An invalid image makes the item leave out the picture, and its row needs no height for one.
    if (shape == nullptr || shape->isEmpty())
        return {};

    // The canvas starts transparent. A margin of 128 / 5 = 25.6 leaves a square of 76.8, into
    // which the shape is scaled with its proportions kept.
    juce::Image image (juce::Image::ARGB, 128, 128, true);
    juce::Graphics g (image);
    const auto margin = image.getHeight() / 5.0f;
    const auto bounds = image.getBounds().toFloat().reduced (margin);

    g.setColour (textColourDim);
    g.fillPath (*shape, shape->getTransformToScaleToFit (bounds, true));
    return image;
}

//==============================================================================
NotificationsTree::NotificationItemTree::OverlayComponent::OverlayComponent (const juce::ValueTree& n, NotificationCentre* centreForDeletes)
    : deleteButton ({}, juce::DrawableButton::ImageFitted),
      actionButton ({}, juce::DrawableButton::ImageFitted),
      notification (n),
      centre (centreForDeletes),
      contentType (contentTypeFromString (n[NotificationIDs::type].toString()))
{
    // The overlay itself lets clicks through to the row beneath, so dragging still works, while
    // its buttons receive theirs.
    setInterceptsMouseClicks (false, true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    auto& graphics = PredefinedGraphics::getInstance();
    setSymbol (deleteButton, graphics.crossShape);
    setSymbol (actionButton, graphics.arrowShape);

    addChildComponent (deleteButton);
    addChildComponent (actionButton);
    deleteButton.setVisible (centre != nullptr);
    // Decided once, when the overlay is made; an installer file that appears later gets its button
    // at the next rebuild.
    actionButton.setVisible (hasAction (contentType, notification[NotificationIDs::file].toString()));
    deleteButton.addListener (this);
    actionButton.addListener (this);
}

NotificationsTree::NotificationItemTree::OverlayComponent::~OverlayComponent()
{
    deleteButton.removeListener (this);
    actionButton.removeListener (this);
}

bool NotificationsTree::NotificationItemTree::OverlayComponent::hasAction (int type, const juce::String& file)
{
    switch (type)
    {
        case ContentType::audioFile:
        case ContentType::presetPack:
        case ContentType::plugin:
            return true;

        case ContentType::pluginInstaller:
            // The path is tested first because juce::File expects an absolute one.
            return juce::File::isAbsolutePath (file) && juce::File (file).existsAsFile();

        default:
            return false;
    }
}

void NotificationsTree::NotificationItemTree::OverlayComponent::resized()
{
    // At width 200 the delete button takes x 182 to 194 and the action button 168 to 180, both
    // from y 3 to 15. paintItem() leaves this space out of the title row, so the sizes belong
    // together.
    auto strip = getLocalBounds().removeFromTop (16).withTrimmedRight (5).withTrimmedTop (2);
    deleteButton.setBounds (strip.removeFromRight (buttonSize).reduced (1));
    actionButton.setBounds (strip.removeFromRight (buttonSize).reduced (1));
}

void NotificationsTree::NotificationItemTree::OverlayComponent::buttonClicked (juce::Button* button)
{
    if (button == &deleteButton)
    {
        // The lists rebuild after this returns, this overlay with them.
        if (centre != nullptr)
            centre->removeNotification (notification);
    }
    else if (button == &actionButton)
    {
        runAction();
    }
}

void NotificationsTree::NotificationItemTree::OverlayComponent::runAction()
{
    const auto fileText = notification[NotificationIDs::file].toString();
    // Text that is not an absolute path becomes an empty File, which the reveal cases below turn
    // away.
    const auto file = juce::File::isAbsolutePath (fileText) ? juce::File (fileText) : juce::File();

    switch (contentType)
    {
        case ContentType::audioFile:
            // The search text is the bare file name: "Loop.wav" gives "Loop". Without an active
            // edit window nothing happens.
            if (auto* window = ActionContext::getActiveEditWindow())
                window->searchForLoops (file.getFileNameWithoutExtension());
            break;

        case ContentType::plugin:
            // Plugins are searched by the notification's name, not by its file text.
            if (auto* window = ActionContext::getActiveEditWindow())
                window->searchForPlugins (notification[NotificationIDs::name].toString());
            break;

        case ContentType::presetPack:
            if (file != juce::File())
                revealWithSystemHandler (file);
            break;

        case ContentType::pluginInstaller:
            // Tested again, as the file may have gone since the button was shown.
            if (file.existsAsFile())
                revealWithSystemHandler (file);
            break;

        default:
            break;
    }
}

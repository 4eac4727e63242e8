/*
 * Shows the choosable plug-ins as a searchable, zoomable grid of tiles that can be dragged out.
 * The selector owns the type tree; its list model collects the types that pass the search, cuts
 * them into one index span per row, and hands the list row components whose thumbnails show them.
 * Search text, slider value and list width each feed that layout, and a change of one cuts the
 * rows again and updates the list. Model and tiles hold plain pointers into the tree, so it has to
 * outlive them. Closing goes through the enclosing StripWindow.
 */
#include "PluginSelector.h"
#include "BuiltInPluginTypes.h"
#include "PluginChooser.h"

#include "ui/ColourVariables.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/PredefinedGraphics.h"
#include "ui/edit/EmptyShapeButton.h"
#include "ui/edit/StripWindow.h"
#include "ui/plugins/FilterTypeDragSource.h"
#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cmath>

using namespace fervaline_engine;

//==============================================================================
PluginSelector::PluginSelector (std::unique_ptr<FilterSubset> r)
    : root (std::move (r)),
      backdrop (*this, fillBackground)
{
    jassert (root != nullptr);
    auto& graphics = PredefinedGraphics::getInstance();

    // The shape can be set only if the search button really is a ShapeButton; otherwise it keeps
    // its own look.
    if (auto* button = dynamic_cast<juce::ShapeButton*> (&searchBox.getSearchButton()))
        button->setShape (graphics.searchShape, false, true, false);

    closeButton = std::make_unique<EmptyShapeButton> (graphics.crossShape, 4);
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    searchBox.onSearch = [this] (const juce::String& text) { setSearchText (text); };
    searchBox.onEscape = [this] { close(); };
    addAndMakeVisible (searchBox);

    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentWhite);
    model = std::make_unique<PluginListModel> (*this, *root);
    list.setModel (model.get());
    list.setRowHeight (100);
    list.getViewport()->setSingleStepSizes (20, 100);
    list.getViewport()->setScrollBarThickness (10);
    addAndMakeVisible (list);

    zoomSlider.setRange (40.0, 500.0, 1.0);
    // The stored zoom is set silently and before the listener is added; zoomChanged() is then
    // called once by hand. It uses the model and the list, so both must be set up by then.
    zoomSlider.setValue ((int) GlobalFunctions::getUserSetting (zoomSetting), juce::dontSendNotification);
    zoomSlider.addListener (this);
    addAndMakeVisible (zoomSlider);
    zoomChanged();

    sizeLabel.setText (TRANS ("Size") + ":", juce::dontSendNotification);
    sizeLabel.setFont (juce::Font (16.0f));
    sizeLabel.attachToComponent (&zoomSlider, true);
    addAndMakeVisible (sizeLabel);

    // An empty search lets every type through, which fills the model for the first time.
    model->setFilter ({});
    list.updateContent();
    setWantsKeyboardFocus (true);
    lookAndFeelChanged();
}

PluginSelector::~PluginSelector()
{
    // The list must let go of the model before the members are destroyed, so that it never calls
    // one that is gone.
    list.setModel (nullptr);
    zoomSlider.removeListener (this);
    closeButton->removeListener (this);
}

juce::Button& PluginSelector::getCloseButton() noexcept
{
    return *closeButton;
}

void PluginSelector::close()
{
    // The window decides what becomes of the selector; outside a StripWindow nothing happens.
    if (auto* window = findParentComponentOfClass<StripWindow>())
        window->showPluginSelector (false);
}

void PluginSelector::setSearchText (const juce::String& text)
{
    model->setFilter (text);
    // Rows are recycled and normally compare only their spans. After a search the first row may
    // still be 0 to 6 while other types stand behind those indices, so the flag has to be up while
    // updateContent() refreshes the rows, and down again for ordinary scrolling.
    model->forceRowUpdate = true;
    list.updateContent();
    list.repaint();
    model->forceRowUpdate = false;
}

void PluginSelector::lookAndFeelChanged()
{
    const auto b = contrastingTextColour (dark, 0.8f);
    closeButton->setColour (EmptyShapeButton::shapeColourId, b);
    closeButton->setColours (b, b.withMultipliedAlpha (0.75f), b.withMultipliedAlpha (0.5f));
    sizeLabel.setColour (juce::Label::textColourId, b);
    backdrop.retake();
}

void PluginSelector::fillBackground (juce::Graphics& g)
{
    g.fillAll (dark.withAlpha (0.9f));
}

void PluginSelector::paint (juce::Graphics& g)
{
    backdrop.paint (g);
}

void PluginSelector::visibilityChanged()
{
    if (isVisible())
        backdrop.retake();
    else
        backdrop.release();
}

void PluginSelector::resized()
{
    backdrop.retake();
    auto r = getLocalBounds();
    auto top = r.removeFromTop (40);

    // Centred while top still spans the full width; the cuts for the button and the slider below
    // shrink it and would shift the box.
    searchBox.setBounds (top.withSizeKeepingCentre (150, 30));
    closeButton->setBounds (top.removeFromLeft (30).reduced (3));
    zoomSlider.setBounds (top.removeFromRight (100).withSizeKeepingCentre (100, 24));
    list.setBounds (r);

    // The number of tiles per row depends on the width alone, so a change of height needs no new
    // rows.
    if (const int width = list.getWidth(); width != model->rowWidth)
    {
        model->rowWidth = width;
        model->layoutRows();
        list.updateContent();
        list.repaint();
    }
}

// Applies the slider value as row height and as tile width, stores it, and keeps the list at the
// same relative scroll position.
void PluginSelector::zoomChanged()
{
    const double v = zoomSlider.getValue();
    auto* viewport = list.getViewport();
    const double room = viewport->getViewedComponent() != nullptr
                          ? viewport->getViewedComponent()->getHeight() - viewport->getViewHeight() : 0.0;
    // Taken before the row height changes. Ten rows of 100 in a view 400 high leave 600 to scroll,
    // so a position of 300 is 0.5; with rows of 160 there are 1200, and the view goes to 600. With
    // less than a pixel of room the division is skipped.
    const double proportion = room < 1.0 ? 0.0 : viewport->getViewPositionY() / room;

    GlobalFunctions::setUserSetting (zoomSetting, (int) v);

    list.setRowHeight (juce::jmax ((int) v, 1));
    viewport->setSingleStepSizes (20, list.getRowHeight());
    list.updateContent();

    if (auto* content = viewport->getViewedComponent())
        viewport->setViewPosition (viewport->getViewPositionX(),
                                   juce::roundToInt (proportion * juce::jmax (0, content->getHeight() - viewport->getViewHeight())));

    // Tiles per row change only with the width, so the rows are cut again only when the
    // whole-number value differs.
    if ((int) v != model->thumbWidth)
    {
        model->thumbWidth = (int) v;
        model->layoutRows();
        list.updateContent();
        list.repaint();
    }
}

// Takes every key that reaches the selector: Escape closes it, and the rest start a search.
bool PluginSelector::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    auto& editor = searchBox.getEditor();
    const auto character = key.getTextCharacter();
    // A printable character replaces the search text; a key without one, such as an arrow, empties
    // it.
    searchBox.setText (character >= ' ' ? juce::String::charToString (character) : juce::String());
    // With the focus moved to the editor, the characters that follow go straight into it. The
    // caret is put at the end below so that they are added after the first one.
    if (editor.isShowing())
    {
        editor.setWantsKeyboardFocus (true);
        editor.grabKeyboardFocus();
    }

    editor.moveCaretToEnd();
    return true;
}

void PluginSelector::sliderValueChanged (juce::Slider*)
{
    zoomChanged();
}

void PluginSelector::buttonClicked (juce::Button* b)
{
    if (b == closeButton.get())
        close();
}

//==============================================================================
PluginSelector::PluginListModel::PluginListModel (PluginSelector& o, FilterSubset& r)
    : owner (o), root (r)
{
}

PluginSelector::PluginListModel::~PluginListModel() = default;

void PluginSelector::PluginListModel::setFilter (const juce::String& text)
{
    // Starts from the whole tree each time, so that shortening the search text brings types back.
    types.clearQuick();
    root.collectTypes (types);

    if (text.isNotEmpty())
        types.removeIf ([&] (FilterType* t)
        {
            // A type stays if either its name or its manufacturer holds the text, in any case.
            return ! t->description.name.containsIgnoreCase (text)
                && ! t->description.manufacturerName.containsIgnoreCase (text);
        });

    layoutRows();
}

void PluginSelector::PluginListModel::layoutRows()
{
    // With a width of 1000 and tiles of 150, six fit in a row, so 20 types need 4 rows: 0 to 6, 6
    // to 12, 12 to 18 and 18 to 24. The last span runs past the types on purpose; users of a span
    // must check the end themselves.
    rows.clearQuick();
    const int perRow = thumbWidth > 0 ? rowWidth / thumbWidth : 0;

    // A list narrower than one tile, or a tile width of 0, gives no rows at all.
    if (perRow <= 0)
        return;

    const int numRows = (int) std::ceil ((double) types.size() / perRow);

    for (int i = 0; i < numRows; ++i)
        rows.add ({ i * perRow, (i + 1) * perRow });
}

void PluginSelector::PluginListModel::listWasScrolled()
{
    // Normally held already; a step must not repaint the edit window beneath and blend the fill again.
    owner.backdrop.hold();
}

// Follows the ListBox contract: the existing component is either returned or deleted here, and the
// list owns what is returned.
juce::Component* PluginSelector::PluginListModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (! juce::isPositiveAndBelow (row, rows.size()))
    {
        delete existing;
        return nullptr;
    }

    if (auto* rowComponent = dynamic_cast<RowComponent*> (existing))
    {
        rowComponent->update (rows.getReference (row), forceRowUpdate);
        return rowComponent;
    }

    delete existing;
    return new RowComponent (types, rows.getReference (row));
}

//==============================================================================
PluginSelector::PluginListModel::RowComponent::RowComponent (const juce::Array<FilterType*>& t, juce::Range<int> s)
    : types (t), span (s)
{
    assignTypes();
}

PluginSelector::PluginListModel::RowComponent::~RowComponent() = default;

void PluginSelector::PluginListModel::RowComponent::update (juce::Range<int> newSpan, bool force)
{
    // An unchanged span is skipped to keep scrolling cheap; force is for when the types behind the
    // same indices have changed.
    if (newSpan == span && ! force)
        return;

    span = newSpan;
    assignTypes();
}

void PluginSelector::PluginListModel::RowComponent::assignTypes()
{
    int i = 0;

    // Stops at the span's end or at the last type, whichever comes first. Tiles already there are
    // given the new type, and new ones are made only beyond them.
    for (; span.getStart() + i < span.getEnd() && span.getStart() + i < types.size(); ++i)
    {
        auto* type = types.getUnchecked (span.getStart() + i);

        if (auto* existing = thumbnails[i])
            existing->setFilterType (type);
        else
            addAndMakeVisible (thumbnails.add (new Thumbnail (type)));
    }

    // Tiles left over go: a row of six that now shows 18 to 24 of 20 types keeps two and loses
    // four.
    thumbnails.removeRange (i, thumbnails.size() - i);
    // Called by hand because the row's own size may not have changed, and new tiles have no bounds
    // yet.
    resized();
}

void PluginSelector::PluginListModel::RowComponent::resized()
{
    // Divides by the span's length, not by the number of tiles, so a last row with two types of
    // six keeps its tiles as wide as those above. The lower limit of 1 covers an empty span.
    const int w = getWidth() / juce::jmax (1, span.getLength());

    for (int i = 0; i < thumbnails.size(); ++i)
        thumbnails.getUnchecked (i)->setBounds (i * w, 0, w, getHeight());
}

//==============================================================================
PluginSelector::PluginListModel::Thumbnail::Thumbnail (FilterType* t)
{
    // Lets the mouse through to the tile, which handles the drag itself.
    thumbComponent.setInterceptsMouseClicks (false, false);
    addChildComponent (thumbComponent);
    setFilterType (t);
}

PluginSelector::PluginListModel::Thumbnail::~Thumbnail() = default;

// Null means that the type has no fixed picture and the tile shows a library thumbnail: that is
// the case for list entries of any format but the internal one. Racks are tested first, wherever
// they come from.
const juce::Drawable* PluginSelector::PluginListModel::Thumbnail::getTypePicture (const FilterType& t)
{
    auto& graphics = PredefinedGraphics::getInstance();

    if (t.type == "rack")
        return graphics.rackIcon.get();

    if (t.fromPluginList && t.description.pluginFormatName != BuiltInPluginTypes::internalFormatName)
        return nullptr;

    return graphics.pluginFormatIcon.get();
}

void PluginSelector::PluginListModel::Thumbnail::setFilterType (FilterType* t)
{
    // A recycled tile that keeps its type asks for no new thumbnail.
    if (t == type)
        return;

    type = t;
    typePicture = type != nullptr ? getTypePicture (*type) : nullptr;
    thumbComponent.setVisible (type != nullptr && typePicture == nullptr);

    // A type picture stands for the tile: nothing is asked of the cache for it.
    thumbComponent.pluginId = type != nullptr && typePicture == nullptr
                                ? PluginLibrary::getPluginLibraryKey (type->description) : juce::String();
    // Must follow the new pluginId, which says whose thumbnail is wanted.
    thumbComponent.updateThumb();

    repaint();
}

void PluginSelector::PluginListModel::Thumbnail::resized()
{
    const int h = getHeight();
    // A tenth of the tile's height, held between 10 and 14 before scaling: a tile of 120 gives 12,
    // one of 200 gives 14.
    font = juce::Font ((float) juce::jlimit (10, 14, juce::roundToInt (h * 0.1)) * LookAndFeelInstances::getBuiltInTypefaceScale());
    margin = juce::roundToInt (h * 0.05);

    // Leaves a strip at the bottom for the name, which paint() draws there.
    thumbComponent.setBounds (getLocalBounds().withTrimmedBottom ((int) font.getHeight() + 2).reduced (margin / 2));
}

void PluginSelector::PluginListModel::Thumbnail::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().reduced (margin);
    const int h = getHeight();

    // The name is left out while the drag snapshot is being taken.
    if (! dragging && type != nullptr)
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (font);
        g.drawText (type->description.name, r, juce::Justification::centredBottom, true);
    }

    if (typePicture != nullptr)
    {
        const int side = (int) (h * (hover ? 0.7 : 0.6));
        typePicture->drawWithin (g, r.withSizeKeepingCentre (side, side).toFloat(), juce::RectanglePlacement::centred, 0.5f);
        return;
    }

    // A finished thumbnail is drawn by the child component; until then the question mark below
    // stands in its place.
    if (auto* thumb = thumbComponent.getThumb(); thumb != nullptr && thumb->isReady() && thumb->getImage().isValid())
        return;

    g.setFont (juce::Font ((float) h * (hover ? 0.7f : 0.6f)));
    g.setColour (dragging ? contrastingTextColour (background, 0.3f) : juce::Colours::white.withAlpha (0.1f));
    g.drawText ("?", r, juce::Justification::centred, false);
}

void PluginSelector::PluginListModel::Thumbnail::updateHover()
{
    // The true counts the child components too, so moving onto the thumbnail does not end the
    // hover.
    const bool over = isMouseOver (true);

    if (over == hover)
        return;

    hover = over;

    if (hover != thumbComponent.highlighted)
    {
        thumbComponent.highlighted = hover;
        thumbComponent.resized();
        thumbComponent.repaint();
    }

    repaint();
    resized();
}

void PluginSelector::PluginListModel::Thumbnail::mouseDrag (const juce::MouseEvent& e)
{
    if (type == nullptr || e.getDistanceFromDragStart() <= 4)
        return;

    auto* window = findParentComponentOfClass<StripWindow>();
    // mouseDrag() comes again with every move, so a drag already under way must not be started
    // twice. The 4 pixels above keep a slightly shaky click from becoming a drag.
    auto* container = window != nullptr ? juce::DragAndDropContainer::findParentDragContainerFor (window) : nullptr;

    if (container == nullptr || container->isDragAndDropActive())
        return;

    juce::Image snapshot;

    {
        // Set only within this block, so the snapshot is painted in its drag form and the tile on
        // screen goes back to normal afterwards.
        const juce::ScopedValueSetter<bool> drawingForDrag (dragging, true);
        snapshot = createComponentSnapshot (getLocalBounds(), true, 1.0f);
        snapshot.multiplyAllAlphas (0.33f);
    }

    // Keeps the image under the cursor where it was grabbed: a press that has moved to (30, 20) in
    // the tile gives an offset of (-30, -20).
    const juce::Point<int> offset (-e.x, -e.y);
    // The window is named as the source, not this tile, because the tile goes away with the
    // selector while the window stays.
    container->startDragging (juce::var (new FilterTypeDragSource (*type)), window,
                              juce::ScaledImage (snapshot), false, &offset);

    window->showPluginSelector (false);   // deletes this selector once the drag is over
}

//==============================================================================
std::unique_ptr<PluginSelector> createPluginSelector (Edit& edit)
{
    // Kind 0 offers every type. Without a tree there is no selector, so the caller must expect
    // null; the constructor relies on having a root.
    if (auto root = createPluginChooserRoot (0, edit))
        return std::make_unique<PluginSelector> (std::move (root));

    return {};
}

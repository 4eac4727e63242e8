#pragma once

#include "FilterSubset.h"
#include "PluginThumbClasses.h"
#include "TranslucentPanelBackdrop.h"
#include "ui/SearchBox.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

class EmptyShapeButton;
class PluginLibrary;

//==============================================================================
/**
    The plug-in selector panel the edit window shows over its track stack: every type of the
    chooser's tree (kind 0, flattened) as a tile with its thumbnail or type picture and name, in
    rows as wide as the panel. The search box filters by name or manufacturer, the "Size" slider
    sets the tile width (kept in "pluginSelectorZoom"), and dragging a tile carries the type to a
    track, the master or a rack, hiding the panel.

    Made by createPluginSelector; owns its tree. Message thread only.
*/
class PluginSelector  : public juce::Component,
                        private juce::Slider::Listener,
                        private juce::Button::Listener
{
public:
    explicit PluginSelector (std::unique_ptr<FilterSubset> root);
    ~PluginSelector() override;

    /** Asks the enclosing edit window to hide the selector; nothing without one. */
    void close();

    /** Filters the tiles by the text (empty: all) and re-assigns every row's tiles. */
    void setSearchText (const juce::String&);

    static inline const fervaline_engine::UserSetting zoomSetting { "pluginSelectorZoom", 200 };

    class PluginListModel;

    PluginListModel& getModel() noexcept                    { return *model; }
    juce::ListBox& getList() noexcept                       { return list; }
    SearchBoxWithCallbacks& getSearchBox() noexcept         { return searchBox; }
    juce::Slider& getZoomSlider() noexcept                  { return zoomSlider; }
    juce::Button& getCloseButton() noexcept;

    /** The picture of the window beneath that the selector shows under its tiles. */
    TranslucentPanelBackdrop& getBackdrop() noexcept        { return backdrop; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override;
    void moved() override                                   { backdrop.retake(); }
    void visibilityChanged() override;
    void parentHierarchyChanged() override                  { backdrop.retake(); }

private:
    std::unique_ptr<FilterSubset> root;
    std::unique_ptr<PluginListModel> model;
    SearchBoxWithCallbacks searchBox;
    juce::ListBox list;
    juce::Slider zoomSlider { juce::Slider::LinearBar, juce::Slider::NoTextBox };
    juce::Label sizeLabel;
    std::unique_ptr<EmptyShapeButton> closeButton;
    TranslucentPanelBackdrop backdrop;

    static void fillBackground (juce::Graphics&);
    void zoomChanged();
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSelector)
};

//==============================================================================
/**
    The selector's rows: the filtered types cut into rows of rowWidth / thumbWidth tiles.
*/
class PluginSelector::PluginListModel  : public juce::ListBoxModel
{
public:
    PluginListModel (PluginSelector&, FilterSubset& root);
    ~PluginListModel() override;

    int thumbWidth = 100;
    int rowWidth = 1000;
    bool forceRowUpdate = false;

    /** Collects the tree's types again, keeping those whose name or manufacturer contains the
        text (ignoring case), then lays out the rows. */
    void setFilter (const juce::String& text);

    /** Cuts the types into rows of rowWidth / thumbWidth; none when not one tile fits. */
    void layoutRows();

    const juce::Array<FilterType*>& getTypes() const noexcept            { return types; }
    const juce::Array<juce::Range<int>>& getRows() const noexcept        { return rows; }

    class RowComponent;
    class Thumbnail;

    //==============================================================================
    int getNumRows() override                               { return rows.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void listWasScrolled() override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

private:
    PluginSelector& owner;
    FilterSubset& root;
    juce::Array<FilterType*> types;
    juce::Array<juce::Range<int>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListModel)
};

//==============================================================================
/** One row of tiles, reused by the list while scrolling. */
class PluginSelector::PluginListModel::RowComponent  : public juce::Component
{
public:
    RowComponent (const juce::Array<FilterType*>& types, juce::Range<int> span);
    ~RowComponent() override;

    /** Gives the tiles the types of the span; nothing when it is the same and not forced. */
    void update (juce::Range<int> span, bool force);

    int getNumThumbnails() const noexcept                   { return thumbnails.size(); }
    Thumbnail* getThumbnail (int i) const noexcept          { return thumbnails[i]; }

    void resized() override;

private:
    const juce::Array<FilterType*>& types;
    juce::Range<int> span;
    juce::OwnedArray<Thumbnail> thumbnails;

    void assignTypes();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowComponent)
};

//==============================================================================
/** One tile: a thumbnail (or a type picture for racks and built-ins) over the type's name;
    dragging it carries the type and hides the selector. */
class PluginSelector::PluginListModel::Thumbnail  : public juce::Component
{
public:
    explicit Thumbnail (FilterType*);
    ~Thumbnail() override;

    void setFilterType (FilterType*);
    FilterType* getFilterType() const noexcept              { return type; }

    /** The picture for racks ("rack") and built-ins; none for the list's external plug-ins. */
    static const juce::Drawable* getTypePicture (const FilterType&);

    const juce::Drawable* getShownTypePicture() const noexcept { return typePicture; }
    PluginThumbClasses::PluginThumbComponent& getThumbComponent() noexcept { return thumbComponent; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override      { updateHover(); }
    void mouseExit (const juce::MouseEvent&) override       { updateHover(); }
    void mouseDrag (const juce::MouseEvent&) override;

private:
    FilterType* type = nullptr;
    PluginThumbClasses::PluginThumbComponent thumbComponent;
    const juce::Drawable* typePicture = nullptr;
    juce::SharedResourcePointer<PluginLibrary> library;
    bool hover = false, dragging = false;
    juce::Font font;
    int margin = 0;

    void updateHover();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thumbnail)
};

//==============================================================================
/** A selector of every type the chooser's tree offers (kind 0); null without a tree. */
std::unique_ptr<PluginSelector> createPluginSelector (fervaline_engine::Edit&);

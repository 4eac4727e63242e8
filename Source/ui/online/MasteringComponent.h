#pragma once

#include "WebView.h"

#include <fervaline_engine/project/fervaline_ProjectItem.h>

//==============================================================================
namespace OnlineMastering
{
    /** Opens the mastering window for the item (800 × 600, always on top, non-blocking modal,
        where "masteringWindowPos" says) and returns at once. */
    void showMasteringWindow (fervaline_engine::ProjectItem&);

    /** The file the save dialog suggests for a mastered-file link: in the folder,
        "<source name> (mastered)" followed by the link's extension, both made one legal file
        name component, numbered when taken. */
    juce::File suggestMasteredFile (const juce::File& source, const juce::String& link, const juce::File& folder);

    /** Asks where to save; an empty File when dismissed. Tests install their own answer. */
    using SaveChooser = std::function<void (const juce::File& suggestion, std::function<void (const juce::File&)> chosen)>;
    SaveChooser setSaveChooser (SaveChooser);

    //==============================================================================
    /**
        The mastering window's content: the service's page in a web view, 5 pixels in. Made, it
        runs the mastering steps once (ticket, upload request, upload, master: the requests in a
        background job, the upload behind its progress window) and then shows the service's page
        for the ticket; a link there to the mastered file is downloaded instead of shown and the
        file becomes an exported item of the project.

        Owned by its window. Message thread only.
    */
    class MasteringComponent  : public juce::Component
    {
    public:
        explicit MasteringComponent (fervaline_engine::ProjectItem::Ptr);
        ~MasteringComponent() override;

        /** The steps; run once, posted by the constructor after the view is made. */
        void startMastering();

        /** Adds the downloaded file to the project as an exported item and says so. */
        void downloadComplete (const juce::File& downloaded);

        /** Closes the window holding this (its state is not stored). */
        void closeWindow();

        const juce::File& getSourceFile() const noexcept    { return sourceFile; }

        class MasteringBrowserComponent;
        MasteringBrowserComponent& getBrowser() noexcept    { return *browser; }

        /** @internal */
        void paint (juce::Graphics&) override;
        /** @internal */
        void resized() override;

    private:
        void uploadAndMaster (juce::DynamicObject::Ptr ticket, juce::DynamicObject::Ptr uploadReply);
        void showWidgetPage (juce::DynamicObject::Ptr masterReply);

        std::unique_ptr<MasteringBrowserComponent> browser;
        fervaline_engine::ProjectItem::Ptr item;
        const juce::File sourceFile;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasteringComponent)
    };

    //==============================================================================
    /** The service's page; knows the ticket that mastered-file links are checked against. */
    class MasteringComponent::MasteringBrowserComponent  : public juce::Component
    {
    public:
        explicit MasteringBrowserComponent (MasteringComponent& owner);
        ~MasteringBrowserComponent() override;

        /** Makes the web view (once): call it when the window has its final native window. */
        void createView();

        void setTicket (juce::DynamicObject::Ptr);
        juce::DynamicObject::Ptr getTicket() const      { return ticket; }

        void goToURL (const juce::String&);

        /** false keeps the page (a mastered-file link is downloaded instead). */
        bool pageAboutToLoad (const juce::String& url);

        void downloadMasteredFile (const juce::String& url);

        WebView* getWebView() const noexcept            { return view.get(); }

        /** @internal */
        void resized() override;

    private:
        MasteringComponent& owner;
        std::unique_ptr<WebView> view;
        juce::DynamicObject::Ptr ticket;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasteringBrowserComponent)
    };
}

/*
 * Gives the controller-mapping tests a fixture that opens an Edit from XML, finds its test
 * plug-ins and prints the mapping table as text. Setup makes the fixture's own services the global
 * instance and registers the "mappable" type, so an Edit opened later can build plug-ins of that
 * type. The helpers that read plug-ins and mappings work on the Edit that open() stored, so a test
 * calls open() before them. Teardown undoes the global changes in the reverse order.
 */
#pragma once

#include "../../plugins/fervaline_PluginTestSupport.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/model/automation/fervaline_ParameterControlMappings.h"
#include "fervaline_engine/model/automation/fervaline_ParameterChangeHandler.h"
#include "fervaline_engine/model/automation/fervaline_MidiLearn.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

namespace fervaline_test
{

//==============================================================================
/**
    A plug-in with "numParams" parameters (3 by default): "p0" ranges over -1..1, the others
    over 0..1; names "Param 0", "Param 1", ...; its name is its "name" property, else its type.
*/
class MappableFilter  : public CountingFilter
{
public:
    explicit MappableFilter (const fervaline_engine::FilterCreationInfo& info)  : CountingFilter (info)
    {
        name = state["name"].toString();
        const int numParams = state.getProperty ("numParams", 3);

        for (int i = 0; i < numParams; ++i)
            addAutomatableParameter (new fervaline_engine::AutomatableParameter ("p" + juce::String (i),
                                                                                  "Param " + juce::String (i), *this,
                                                                                  i == 0 ? juce::Range<float> (-1.0f, 1.0f)
                                                                                         : juce::Range<float> (0.0f, 1.0f)));
    }

    fervaline_engine::AutomatableParameter* param (int index) const    { return getAutomatableParameter (index); }
};

struct MappableFilterType  : public fervaline_engine::FilterManager::BuiltInType
{
    MappableFilterType()  : BuiltInType ("mappable") {}

    fervaline_engine::AudioFilter::Ptr create (const fervaline_engine::FilterCreationInfo& info) override
    {
        return new MappableFilter (info);
    }
};

//==============================================================================
/** A plug-in test with headless services of its own, "mappable" plug-ins, and MIDI learn off
    before and after. */
class ControllerMappingTest  : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        // setInstance() hands back the instance it replaces. It is kept so that TearDown can put
        // it back.
        previousServices = fervaline_engine::ApplicationServices::setInstance (&services);
        // Has to be registered before open(), which is when a FILTER element with type="mappable"
        // is turned into a plug-in.
        manager().addBuiltInType (std::make_unique<MappableFilterType>());
        fervaline_engine::MidiLearn::getInstance()->setActive (false);
    }

    void TearDown() override
    {
        fervaline_engine::MidiLearn::getInstance()->setActive (false);
        services.setActiveEdit (nullptr);
        PluginTest::TearDown();
        // Comes after the base teardown, which therefore still runs with this fixture's services
        // installed. It can't be left out: the services object is a member and dies with the
        // fixture, which would leave the global pointer dangling.
        fervaline_engine::ApplicationServices::setInstance (previousServices);
    }

    /** Opens the Edit and waits until its message-thread loading has run. */
    void open (const juce::String& xml, int flags = fervaline_engine::Edit::noPlayback)
    {
        // The old Edit is destroyed before the new one is built, so a test that calls open() twice
        // doesn't have two of them alive.
        edit.reset();
        edit = openEdit (xml, projectNumber, flags);
        // A failed ASSERT here returns from open() only. The calling test carries on with its next
        // line.
        ASSERT_TRUE (pumpUntil ([this] { return edit->hasMessageThreadLoadFinished(); }, 2000));
    }

    /** The mappable plug-ins in the Edit's order. */
    juce::Array<MappableFilter*> mappables() const
    {
        juce::Array<MappableFilter*> result;

        // Filters of other classes fail the cast and are skipped, so index 0 is the first mappable
        // plug-in and not the first filter in the Edit.
        for (auto* f : edit->getAllFilters (false))
            if (auto* m = dynamic_cast<MappableFilter*> (f))
                result.add (m);

        return result;
    }

    fervaline_engine::ParameterControlMappings& mappings() const   { return edit->getParameterControlMappings(); }

    /** Every row as "id/channel/path" (the path of its live parameter, or "-"). */
    juce::String describeRows() const
    {
        juce::StringArray rows;

        for (int i = 0; i < mappings().getNumMappings(); ++i)
        {
            auto m = mappings().getMapping (i);
            // The ID is printed in hex without a prefix: controller 0x10007 on channel 1 starts
            // its row with "10007/1/".
            rows.add (juce::String::toHexString (m.controllerID) + "/" + juce::String (m.channel) + "/"
                        + (m.parameter != nullptr ? m.parameter->getFullPathName() : juce::String ("-")));
        }

        return rows.joinIntoString (", ");
    }

    fervaline_engine::HeadlessApplicationServices services;

private:
    fervaline_engine::ApplicationServices* previousServices = nullptr;
};

} // namespace fervaline_test

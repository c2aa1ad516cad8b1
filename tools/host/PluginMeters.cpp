/*
 * Reads a plug-in's meters by asking its VST3 component for the IMeterReadout interface. of()
 * obtains the interface, and the object it returns keeps that reference until it is destroyed.
 */
#include "PluginMeters.h"

#include <MeterReadout.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace dazeduv::host
{
    std::unique_ptr<PluginMeters> PluginMeters::of (juce::AudioPluginInstance& instance)
    {
        // Only the VST3 visit is overridden, so component stays null for an instance of another
        // format and of() returns null.
        struct ComponentFinder : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } finder;

        instance.getExtensions (finder);
        IMeterReadout* readout = nullptr;

        if (finder.component == nullptr
            || finder.component->queryInterface (IMeterReadout::iid, reinterpret_cast<void**> (&readout)) != Steinberg::kResultOk
            || readout == nullptr)
            return nullptr;

        // The constructor is private, which std::make_unique could not reach.
        return std::unique_ptr<PluginMeters> (new PluginMeters (*readout));
    }

    PluginMeters::PluginMeters (IMeterReadout& r) : readout (r) {}

    PluginMeters::~PluginMeters()
    {
        // Gives back the reference that the successful queryInterface() in of() added.
        readout.release();
    }

    float PluginMeters::getPeakLevelLinear (int index) const
    {
        return readout.getPeakLevelLinear (index);
    }

    float PluginMeters::getGainReductionDb (int index) const
    {
        return readout.getGainReductionDb (index);
    }
}

// A host's question "which parameter is under the pointer?", asked of the built
// bundle's editor view through the plain VST3 interfaces, as a host asks it for
// automation and controller learning.
#include "BundleFactory.h"
#include "gui/EditorTestSupport.h"

#include <gtest/gtest.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstplugview.h>

namespace vst3_parameter_finder_tests
{
using namespace Steinberg;

namespace
{
    // Gives null both for a null object and for an interface the object does not offer, so calls
    // can be chained and checked once. A non-null result is a reference the caller has to release.
    template <typename Interface>
    Interface* queryFrom (FUnknown* object)
    {
        Interface* result = nullptr;

        if (object != nullptr)
            object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result));

        return result;
    }

    /** One instance made as a host makes it: component and controller from the
        factory, initialised and connected, and the controller's editor view. */
    struct Instance
    {
        // A failing step returns early and leaves the later pointers null. As finder is fetched
        // last, a non-null finder means that every step before it worked.
        explicit Instance (IPluginFactory& factory)
        {
            PClassInfo info;

            // Picks the component by category, so the factory's order of classes does not matter.
            for (int32 i = 0; i < factory.countClasses(); ++i)
                if (factory.getClassInfo (i, &info) == kResultOk && std::string (info.category) == "Audio Module Class")
                    factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));

            if (component == nullptr || component->initialize (nullptr) != kResultOk)
                return;

            TUID controllerId;

            // The controller's id comes from the component, which keeps the two a matching pair.
            // The || chain stops at the first failure, so initialize is not called on a controller
            // that was not created.
            if (component->getControllerClassId (controllerId) != kResultOk
                || factory.createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
                || controller->initialize (nullptr) != kResultOk)
                return;

            componentPoint = queryFrom<Vst::IConnectionPoint> (component);
            controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);

            if (componentPoint == nullptr || controllerPoint == nullptr)
                return;

            // Each call tells one side about its peer, so both directions are needed.
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
            view = controller->createView (Vst::ViewType::kEditor);
            finder = queryFrom<Vst::IParameterFinder> (view);
        }

        // Takes things down in reverse: the view and its finder go before the controller that made
        // them, and the connection is undone before either side terminates.
        ~Instance()
        {
            for (FUnknown* object : std::initializer_list<FUnknown*> { finder, view })
                if (object != nullptr)
                    object->release();

            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
                componentPoint->release();
                controllerPoint->release();
            }

            if (controller != nullptr)
            {
                controller->terminate();
                controller->release();
            }

            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }
        }

        /** The parameter the view names at a point, or nothing. */
        std::optional<Vst::ParamID> parameterAt (juce::Point<int> p) const
        {
            Vst::ParamID id = 0;

            // The result code decides, not the id, since 0 could be a real parameter id.
            if (finder->findParameter (p.x, p.y, id) != kResultTrue)
                return std::nullopt;

            return id;
        }

        // Null until the constructor obtains them; the destructor relies on that after a partial
        // set-up.
        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        IPlugView* view = nullptr;
        Vst::IParameterFinder* finder = nullptr;
    };
}

TEST (Vst3ParameterFinder, NamesTheParameterOfTheControlUnderThePointerAtAnyScale)
{
    SKIP_UNLESS_ON_REFERENCE_DISPLAY();
    vst3test::BundleFactory module;
    ASSERT_NE (module.factory, nullptr);
    Instance instance (*module.factory);
    ASSERT_NE (instance.finder, nullptr) << "the editor view offers no parameter finder";

    // where each control is, and what the host knows its parameter as
    editortest::Editor local;
    // This second editor supplies the geometry, while the answers come from the bundle's view. The
    // two must lay out their controls alike for the points to match.
    auto& content = local.content();
    std::vector<std::pair<juce::Rectangle<int>, Vst::ParamID>> controls;

    for (auto* child : content.getChildren())
    {
        const auto id = child->getProperties()[zavida::ParameterManager::COMPONENT_PARAM_ID].toString();

        if (id.isEmpty())
            continue;

        // Bridges two namings: the string id gives an index in the local parameter tree, and the
        // bundle's controller turns that index into the host's id. Both must list their parameters
        // in the same order.
        const auto index = local.processor.getParameterManager().getValueTreeState()->getParameter (id)->getParameterIndex();
        Vst::ParameterInfo info {};
        ASSERT_EQ (instance.controller->getParameterInfo (index, info), kResultOk) << id;
        controls.emplace_back (child->getBounds(), info.id);
    }

    // every knob, fader and switch of the window and the quality selector (the modules'
    // selectors carry no id)
    ASSERT_EQ (controls.size(), 27u);

    for (const auto scale : { 1.0f, 1.25f })
    {
        // At 1.25 the view becomes 1040 by 630.
        ViewRect size { 0, 0, juce::roundToInt (832 * scale), juce::roundToInt (504 * scale) };
        ASSERT_EQ (instance.view->onSize (&size), kResultOk);

        // Takes a point of the unscaled layout to the resized view: at 1.25, (416, 470) becomes
        // (520, 588).
        const auto at = [scale] (juce::Point<int> p) { return (p.toFloat() * scale).roundToInt(); };

        for (const auto& [bounds, id] : controls)
            EXPECT_EQ (instance.parameterAt (at (bounds.getCentre())), std::optional<Vst::ParamID> (id)) << bounds.toString() << " at " << scale;

        // value labels, titles and empty panel name no parameter
        EXPECT_EQ (instance.parameterAt (at (content.controlDriveLabel.getBounds().getCentre())), std::nullopt);
        EXPECT_EQ (instance.parameterAt (at (content.thickenTitle.getBounds().getCentre())), std::nullopt);
        EXPECT_EQ (instance.parameterAt (at ({ 416, 470 })), std::nullopt);
        // Not scaled, as it lies outside the view at both sizes.
        EXPECT_EQ (instance.parameterAt ({ 5000, 5000 }), std::nullopt);
    }
}
} // namespace vst3_parameter_finder_tests

#pragma once

#include "GuiTestSupport.h"

#include <PluginEditor.h>
#include <PluginProcessor.h>

namespace editortest
{
    /** The worked sizes of the window hold on a display of the reference area
        (1920 x 1080 pixels, or any other of the same area) at 96 dpi; the test
        scripts run such a display. */
    inline bool onReferenceDisplay()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr && std::abs (display->dpi - 96.0) < 1e-9
               && display->totalArea.getWidth() * display->totalArea.getHeight() == 2073600;
    }

    /** A window opened by its processor the way a host opens it, and closed the same way. */
    struct Editor
    {
        Editor() : owned (std::make_unique<zavida::ZavidaAudioProcessor>()), processor (*owned), editor (open (processor)) {}

        explicit Editor (zavida::ZavidaAudioProcessor& p) : processor (p), editor (open (p)) {}

        ~Editor()
        {
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }

        ZavidaEditorComponent& content() { return editor->getContent(); }

        std::unique_ptr<zavida::ZavidaAudioProcessor> owned;
        zavida::ZavidaAudioProcessor& processor;
        std::unique_ptr<ZavidaAudioProcessorEditor> editor;

    private:
        static ZavidaAudioProcessorEditor* open (zavida::ZavidaAudioProcessor& p)
        {
            auto* window = dynamic_cast<ZavidaAudioProcessorEditor*> (p.createEditorIfNeeded());
            guitest::pumpMessages (5);
            return window;
        }
    };

    /** The names the browser's name column lists. */
    inline juce::StringArray browserNames (zedavez::PresetWindow& browser)
    {
        juce::StringArray names;
        auto& list = browser.getList (1);

        for (auto& row : list.getWrapper()->rows)
            names.add (std::get<juce::String> (row->getPreset().getDataForType (list.flag)));

        return names;
    }
}

#define SKIP_UNLESS_ON_REFERENCE_DISPLAY() \
    if (! editortest::onReferenceDisplay()) \
        GTEST_SKIP() << "needs a display of 1920 x 1080 pixels' area at 96 dpi, as scripts/run-tests.sh provides"

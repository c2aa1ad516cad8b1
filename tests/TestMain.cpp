#include "BrokenPipeReport.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    reportBrokenPipesWithTheirStack();

    // the main thread becomes the message thread, as in a host
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new TemporaryHome);
    return RUN_ALL_TESTS();
}

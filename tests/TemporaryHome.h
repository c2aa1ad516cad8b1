#pragma once

#include "HomeFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

/** Gives every test a fresh, empty home folder of its own, so that preset folders
    (below ~/.config on Linux, below the profile's AppData on Windows) are never the user's. Set before the test body runs,
    and so before any processor or preset manager is created. */
class TemporaryHome : public ::testing::EmptyTestEventListener
{
public:
    static juce::File current() { return homefolder::current(); }

    void OnTestStart (const ::testing::TestInfo&) override
    {
        home = juce::File::createTempFile ("dazeduv-home");
        home.createDirectory();
        homefolder::use (home);
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        home.deleteRecursively (false);
    }

private:
    juce::File home;
};

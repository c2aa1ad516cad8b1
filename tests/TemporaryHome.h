#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

/** Gives every test a fresh, empty home folder of its own, so that preset folders
    (below ~/.config on Linux) are never the user's. Set before the test body runs,
    and so before any processor or preset manager is created. */
class TemporaryHome : public ::testing::EmptyTestEventListener
{
public:
    static juce::File current() { return juce::File (juce::String::fromUTF8 (std::getenv ("HOME"))); }

    void OnTestStart (const ::testing::TestInfo&) override
    {
        home = juce::File::createTempFile ("dazeduv-home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        home.deleteRecursively (false);
    }

private:
    juce::File home;
};

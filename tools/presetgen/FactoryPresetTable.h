#pragma once

#include <ControlParamSet.h>
#include <FlavourParamSet.h>
#include <ThickenParamSet.h>

#include <array>
#include <stdexcept>
#include <vector>

/** The factory preset table (tools/presetgen/factory-presets.txt): one row per preset, a
    column per parameter, every cell in the parameter's own unit or label. */
namespace dazeduv::presetgen
{
    /** A table that breaks a rule; the message names the line and the column. */
    struct TableError : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    /** Every parameter a preset restores, in the order the processor declares them. */
    class Declarations
    {
    public:
        Declarations();

        const zavida::ParamData* find (const juce::String& id) const;

        std::vector<const zavida::ParamData*> all;

    private:
        std::array<zavida::ParamData, 6> core;
        ControlParamSet control;
        ThickenParamSet thicken;
        FlavourParamSet flavour;
    };

    struct Row
    {
        int lineNumber = 0;
        juce::String id, name, purpose;
        std::vector<std::pair<const zavida::ParamData*, double>> values; // in declaration order
    };

    /** Reads the table's lines; throws a TableError at the first thing that is wrong. */
    std::vector<Row> readTable (const juce::StringArray& lines, const Declarations& declarations);

    /** Reads the table's file; throws a TableError when it cannot be read or is wrong. */
    std::vector<Row> readTable (const juce::File& file, const Declarations& declarations);

    /** The .zere file a row stands for. */
    juce::MemoryBlock presetBytes (const Row& row);

    inline const juce::String presetExtension { ".zere" };
}

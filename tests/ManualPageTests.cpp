// The manual pages the package installs say what the programs' --help says: the same
// options with the same values and texts, the same usage forms and sections, and they
// format without a warning from the manual formatter.

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace manual_page_tests
{
namespace
{
    juce::File standaloneProgram() { return juce::File (DAZEDUV_TEST_STANDALONE); }
    juce::File manualFolder() { return juce::File (DAZEDUV_TEST_MANUAL_DIR); }

    struct Option
    {
        juce::String name, value, help;

        bool operator== (const Option& other) const
        {
            return name == other.name && value == other.value && help == other.help;
        }
    };

    struct Described
    {
        juce::StringArray synopsis;
        std::vector<Option> options;
        juce::StringArray sections;
    };

    juce::String run (const juce::StringArray& command, juce::uint32* exitCode = nullptr,
                      int streams = juce::ChildProcess::wantStdOut)
    {
        // If the program cannot start, the result is empty and exitCode keeps the caller's value;
        // callers that check it start at 255 so that this is not mistaken for success.
        juce::ChildProcess process;

        if (! process.start (command, streams))
            return {};

        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);

        if (exitCode != nullptr)
            *exitCode = process.getExitCode();

        return output;
    }

    juce::String joinedWords (const juce::String& text)
    {
        // Each space or line break becomes a single space, so texts that differ only in where
        // their lines wrap compare equal: "a", a line break and "b" give "a b".
        return juce::StringArray::fromTokens (text, " \n", "").joinIntoString (" ").trim();
    }

    /** What --help prints: the usage forms (up to the first empty line), the option
        table, the section titles. */
    Described readHelp (const juce::String& help, const juce::String& program)
    {
        Described described;
        const auto lines = juce::StringArray::fromLines (help);
        auto inSynopsis = true, inOptions = false;

        for (const auto& line : lines)
        {
            if (inSynopsis)
            {
                // A line with "usage: " or seven spaces, the width of that word, before the
                // program's name begins a form; any other line up to the empty one continues the
                // form before it.
                if (line.isEmpty())
                    inSynopsis = false;
                else if (line.startsWith ("usage: " + program + " ") || line.startsWith ("       " + program + " "))
                    described.synopsis.add (line.fromFirstOccurrenceOf (program + " ", false, false));
                else if (! described.synopsis.isEmpty())
                    described.synopsis.getReference (described.synopsis.size() - 1) += " " + line.trim();
            }
            else if (line == "Options:")
                inOptions = true;
            else if (inOptions && line.startsWith ("  -"))
            {
                // The table has fixed columns: two spaces, then name and value up to column 34,
                // then the help. "--x N" in the left column gives the name "--x" and the value
                // "N"; a name with no space after it gets an empty value.
                const auto left = line.substring (2, 34).trim();
                described.options.push_back ({ left.upToFirstOccurrenceOf (" ", false, false),
                                               left.fromFirstOccurrenceOf (" ", false, false),
                                               line.substring (34).trim() });
            }
            else if (inOptions && line.startsWith ("    ") && ! described.options.empty())
                described.options.back().help += " " + line.trim();
            else if (line.endsWithChar (':') && ! line.startsWithChar (' ') && ! line.containsAnyOf (".,")
                     && line.length() < 40)
            {
                // Only a short unindented line that ends in a colon and has no full stop or comma
                // gets here, so a longer sentence ending in a colon is not taken for a title.
                // Leaving the option table keeps the indented text of later sections out of the
                // last option's help.
                inOptions = false;
                described.sections.add (line.dropLastCharacters (1).toUpperCase());
            }
        }

        return described;
    }

    juce::String unRoff (const juce::String& text)
    {
        // "\e" has to come last: it produces a backslash, and done earlier, "\e-" would turn into
        // "\-" and then lose its backslash to the next step.
        return text.replace ("\\&", "").replace ("\\-", "-").replace ("\\e", "\\");
    }

    juce::StringArray macroArguments (const juce::String& line)
    {
        juce::StringArray arguments;
        // The quote character keeps a quoted argument with spaces in one token: from .BI "\-\-x "
        // N come "--x " and "N".
        arguments.addTokens (line.fromFirstOccurrenceOf (" ", false, false), " ", "\"");

        for (auto& argument : arguments)
            argument = unRoff (argument.unquoted());

        return arguments;
    }

    /** What the manual page says, read back from its macros. */
    Described readManual (const juce::String& page)
    {
        Described described;
        const auto lines = juce::StringArray::fromLines (page);
        juce::String section;

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];

            if (line.startsWith (".SH "))
            {
                section = line.substring (4).trim().unquoted();

                if (! juce::StringArray { "NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "SEE ALSO" }.contains (section))
                    described.sections.add (unRoff (section));
            }
            else if (section == "SYNOPSIS" && line.startsWith (".B ") && i + 1 < lines.size())
                described.synopsis.add (unRoff (lines[++i]));
            else if (section == "OPTIONS" && line == ".TP" && i + 2 < lines.size())
            {
                // After .TP comes the term, then the help. .BI sets its arguments in bold and
                // italic in turn, here the option and its value; with another macro the option is
                // read as taking no value.
                const auto term = lines[++i];
                const auto arguments = macroArguments (term);
                Option option { arguments[0].trim(), term.startsWith (".BI ") ? arguments[1] : juce::String(), {} };

                // The loop stops in front of the next macro line without consuming it, so the
                // outer loop still sees it.
                while (i + 1 < lines.size() && ! lines[i + 1].startsWithChar ('.'))
                    option.help += " " + unRoff (lines[++i]);

                option.help = option.help.trim();
                described.options.push_back (option);
            }
        }

        return described;
    }

    struct Program
    {
        const char* name;
        // This is a function and not a path, so the path is asked for when a test runs rather than
        // while the suite is being set up.
        juce::File (*binary)();
    };

    void PrintTo (const Program& program, std::ostream* stream) { *stream << program.name; }

    class ManualPages : public ::testing::TestWithParam<Program>
    {
    };
}

TEST_P (ManualPages, SayWhatHelpPrints)
{
    const auto program = juce::String (GetParam().name);
    juce::uint32 exitCode = 255;
    const auto help = run ({ GetParam().binary().getFullPathName(), "--help" }, &exitCode);
    ASSERT_EQ (exitCode, 0u) << help;

    const auto page = manualFolder().getChildFile (program + ".1").loadFileAsString();
    ASSERT_TRUE (page.startsWith (".TH " + program.toUpperCase() + " 1 ")) << page.substring (0, 200);

    const auto fromHelp = readHelp (help, program);
    const auto fromPage = readManual (page);

    // Two empty lists would agree, so a help text that readHelp no longer understands must fail
    // here. The equal sizes then keep the index below in range for both lists.
    ASSERT_FALSE (fromHelp.options.empty());
    ASSERT_EQ (fromHelp.options.size(), fromPage.options.size());

    for (size_t i = 0; i < fromHelp.options.size(); ++i)
    {
        EXPECT_EQ (fromHelp.options[i].name, fromPage.options[i].name);
        EXPECT_EQ (fromHelp.options[i].value, fromPage.options[i].value) << fromHelp.options[i].name;
        EXPECT_EQ (joinedWords (fromHelp.options[i].help), joinedWords (fromPage.options[i].help)) << fromHelp.options[i].name;
    }

    ASSERT_EQ (fromHelp.synopsis.size(), fromPage.synopsis.size());

    for (int i = 0; i < fromHelp.synopsis.size(); ++i)
        EXPECT_EQ (joinedWords (fromHelp.synopsis[i]), joinedWords (fromPage.synopsis[i]));

    EXPECT_EQ (fromHelp.sections, fromPage.sections);

    // every option the program accepts is documented: each one is taken as an option
    // (an unknown one is refused with "unknown option")
    for (const auto& option : fromHelp.options)
    {
        if (option.name == "--help" || option.name == "--version")
            continue;

        // The empty value may well be refused; only the message for an unknown option counts, on
        // either stream.
        const auto refusal = run ({ GetParam().binary().getFullPathName(), option.name + "=" }, nullptr,
                                  juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
        EXPECT_FALSE (refusal.contains ("unknown option")) << option.name << ": " << refusal;
    }
}

TEST_P (ManualPages, FormatWithoutWarnings)
{
    const auto page = manualFolder().getChildFile (juce::String (GetParam().name) + ".1");
    ASSERT_TRUE (page.existsAsFile());
    ASSERT_TRUE (page.withFileExtension (".1.gz").existsAsFile());

    juce::uint32 exitCode = 255;
    // The order of the redirections matters: standard error goes to the captured output first,
    // then the formatted page is discarded; swapped, the warnings would be lost too. Locale and
    // width are fixed so that the result does not hang on the machine's settings.
    const auto warnings = run ({ "sh", "-c", "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z '"
                                                 + page.getFullPathName() + "' 2>&1 >/dev/null" },
                               &exitCode);
    EXPECT_EQ (exitCode, 0u);
    EXPECT_TRUE (warnings.trim().isEmpty()) << warnings;
}

// GoogleTest allows no hyphen in test names, so dazeduv-host runs as dazeduvhost.
INSTANTIATE_TEST_SUITE_P (BothPrograms, ManualPages,
                          ::testing::Values (Program { "dazeduv", standaloneProgram },
                                             Program { "dazeduv-host", TestPaths::hostTool }),
                          [] (const auto& test) { return juce::String (test.param.name).removeCharacters ("-").toStdString(); });
} // namespace manual_page_tests

/*
 * Renders one description of a command line in two forms, each built as a fresh string from the
 * public fields, which have to be filled in before the call. helpText() breaks lines itself,
 * sending usage forms, paragraphs and option help through the wrapping helpers. manualPage()
 * leaves line filling to the man formatter and instead passes its text through roff(), so that
 * characters special to the macros print as themselves.
 */
#include "CommandLineManual.h"

namespace dazeduv
{
    namespace
    {
        constexpr int helpWidth = 80;
        constexpr int optionColumn = 34;

        juce::String optionWithValue (const CommandLineManual::Option& option)
        {
            return option.valueName.isEmpty() ? option.name : option.name + " " + option.valueName;
        }

        /** A usage form's words, a bracketed group kept as one word so that a line
            never breaks inside it. */
        juce::StringArray usageWords (const juce::String& form)
        {
            // Tokens gather in group until its brackets balance. In "[--rate [HZ]] FILE" the first
            // token leaves depth at 1 and the second brings it to 0, giving the words "[--rate
            // [HZ]]" and "FILE".
            juce::StringArray words;
            juce::String group;
            int depth = 0;

            for (const auto& token : juce::StringArray::fromTokens (form, " ", ""))
            {
                group << (group.isEmpty() ? "" : " ") << token;
                depth += token.retainCharacters ("[").length() - token.retainCharacters ("]").length();

                if (depth <= 0)
                {
                    words.add (group);
                    group.clear();
                    // A surplus closing bracket takes depth below zero; starting again from zero
                    // keeps it from cancelling the next group's opening bracket.
                    depth = 0;
                }
            }

            // A bracket that is never closed leaves the rest of the form here, kept as one word
            // rather than dropped.
            if (group.isNotEmpty())
                words.add (group);

            return words;
        }

        /** Puts words on lines no wider than width after indent. */
        juce::String wrapped (const juce::StringArray& words, int indent, int width)
        {
            juce::String text, line;

            for (const auto& word : words)
            {
                // Runs of spaces give empty tokens, which would otherwise come out as extra
                // spaces.
                if (word.isEmpty())
                    continue;

                // The 1 is the joining space. With indent 34 and width 80, a line of 40 characters
                // still takes a word of 5 (34 + 40 + 1 + 5 = 80) but not one of 6. A word too long
                // for any line gets its own, unbroken.
                if (line.isNotEmpty() && indent + line.length() + 1 + word.length() > width)
                {
                    text << line << "\n" << juce::String::repeatedString (" ", indent);
                    line.clear();
                }

                line << (line.isEmpty() ? "" : " ") << word;
            }

            return text + line;
        }

        juce::String wrapped (const juce::String& paragraph, int indent, int width)
        {
            return wrapped (juce::StringArray::fromTokens (paragraph, " ", ""), indent, width);
        }

        /** Text as the man macros want it: backslashes and minus signs escaped, and no
            line starting with a control character. */
        juce::String roff (const juce::String& text)
        {
            // Backslashes go first: the second replacement adds some of its own, which must not be
            // escaped again.
            auto escaped = text.replace ("\\", "\\e").replace ("-", "\\-");
            return escaped.startsWithChar ('.') || escaped.startsWithChar ('\'') ? "\\&" + escaped : escaped;
        }
    }

    juce::String CommandLineManual::helpText() const
    {
        juce::String text;

        // Continuation lines start under the form's first word: column 12 for a program name of
        // four letters (7 + 4 + 1).
        const auto formIndent = juce::String ("usage: ").length() + program.length() + 1;

        for (int i = 0; i < synopsis.size(); ++i)
            text << (i == 0 ? "usage: " : "       ") << program << " " << wrapped (usageWords (synopsis[i]), formIndent, helpWidth) << "\n";

        text << "\n";

        for (const auto& paragraph : description)
            text << wrapped (paragraph, 0, helpWidth) << "\n\n";

        text << "Options:\n";

        for (const auto& option : options)
        {
            const auto left = "  " + optionWithValue (option);
            // A left part of 33 characters still leaves one space before the help; from 34 on, the
            // help starts on the next line, at the same column.
            text << (left.length() < optionColumn ? left.paddedRight (' ', optionColumn)
                                                  : left + "\n" + juce::String::repeatedString (" ", optionColumn))
                 << wrapped (option.help, optionColumn, helpWidth) << "\n";
        }

        for (const auto& section : sections)
        {
            text << "\n" << section.title << ":\n";

            for (int i = 0; i < section.paragraphs.size(); ++i)
                text << (i == 0 ? "" : "\n") << wrapped (section.paragraphs[i], 0, helpWidth) << "\n";
        }

        return text;
    }

    juce::String CommandLineManual::manualPage (const juce::String& version, const juce::String& date) const
    {
        juce::String page;
        page << ".TH " << program.toUpperCase() << " 1 \"" << date << "\" \"" << program << " " << version
             << "\" \"User Commands\"\n"
             << ".SH NAME\n" << roff (program) << " \\- " << roff (summary) << "\n"
             << ".SH SYNOPSIS\n";

        // The .br ends the output line, or the formatter would run the usage forms together.
        for (const auto& form : synopsis)
            page << ".B " << roff (program) << "\n" << roff (form) << "\n.br\n";

        page << ".SH DESCRIPTION\n";

        // .SH already starts a paragraph, so .PP is needed only between them.
        for (int i = 0; i < description.size(); ++i)
            page << (i == 0 ? "" : ".PP\n") << roff (description[i]) << "\n";

        page << ".SH OPTIONS\n";

        for (const auto& option : options)
        {
            page << ".TP\n";

            // .BI sets its arguments in bold and italic by turns and joins them without a gap, so
            // the space before the value stands inside the first pair of quotes.
            if (option.valueName.isEmpty())
                page << ".B " << roff (option.name);
            else
                page << ".BI \"" << roff (option.name) << " \" \"" << roff (option.valueName) << "\"";

            page << "\n" << roff (option.help) << "\n";
        }

        for (const auto& section : sections)
        {
            page << ".SH " << roff (section.title.toUpperCase()) << "\n";

            for (int i = 0; i < section.paragraphs.size(); ++i)
                page << (i == 0 ? "" : ".PP\n") << roff (section.paragraphs[i]) << "\n";
        }

        if (! seeAlso.isEmpty())
        {
            page << ".SH SEE ALSO\n";

            for (int i = 0; i < seeAlso.size(); ++i)
            {
                // "jackd(1)" splits into a bold "jackd" and a roman "(1)", with the comma joined
                // to the roman part. An entry without a bracket is all name.
                const auto name = seeAlso[i].upToFirstOccurrenceOf ("(", false, false);
                const auto rest = seeAlso[i].fromFirstOccurrenceOf ("(", true, false);
                page << ".BR " << roff (name) << " " << rest << (i + 1 < seeAlso.size() ? "," : "") << "\n";
            }
        }

        return page;
    }
}

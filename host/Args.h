#pragma once
// The command line of talvek-host, read strictly: each command names the bare words and the
// options it takes and the kind of value each option holds, and anything else (an option without
// its value, a value that is no number or outside its range, an option the command does not take)
// is refused with one line before the command runs, so a typo never turns into a default.

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <vector>

// One option a command takes: "--name" alone (a flag) or "--name value".
struct Option
{
    enum Kind
    {
        flag,   // no value
        text,   // a word that is not empty (a path, a JSON text)
        path,   // the path of a file or folder that is there (from the working folder)
        number, // a decimal number in [min, max], or above min when aboveMin
        whole,  // a whole number in [min, max]
        seed    // any decimal number, truncated and taken modulo 2^32 (seedFromNumber)
    };
    const char* name;
    Kind kind = text;
    double min = 0.0, max = 0.0;
    bool aboveMin = false;
    bool required = false;
    const char* what = "VALUE"; // the value's name in a message
};

// What one command takes: its bare words after the command's own name and its options.
struct CommandRules
{
    const char* name;
    const char* usage; // its argument lines, shown when its words are wrong: "'state save FILE' or ..."
    int minWords = 0, maxWords = 0;
    std::vector<Option> options;
};

// A seed is truncated and taken modulo 2^32, as everywhere a seed is read from outside.
inline std::optional<juce::uint32> seedFromNumber(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    double m = std::fmod(std::trunc(v), 4294967296.0);
    if (m < 0.0)
        m += 4294967296.0;
    return juce::uint32(m);
}

// A finite decimal number written out whole ("1", "-0.5", "2e3"); none for anything else
// ("abc", "1x", "", "inf", " 5", "0x10").
inline std::optional<double> decimalNumber(const juce::String& text)
{
    if (text.isEmpty() || !text.containsOnly("0123456789+-.eE"))
        return std::nullopt;
    const auto utf8 = text.toStdString();
    char* end = nullptr;
    const double v = std::strtod(utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

class Args
{
public:
    juce::StringArray words;

    // Reads the line; the flags of every command tell which options take no value.
    Args(int argc, char** argv, const std::vector<CommandRules>& commands)
    {
        juce::StringArray flags;
        for (const auto& c : commands)
            for (const auto& o : c.options)
                if (o.kind == Option::flag)
                    flags.addIfNotAlreadyThere(o.name);
        for (int i = 1; i < argc; ++i)
        {
            const juce::String a = juce::String::fromUTF8(argv[i]);
            if (!a.startsWith("--"))
            {
                words.add(a);
                continue;
            }
            const auto name = a.substring(2);
            if (options.containsKey(name) || withoutValue.contains(name))
                repeated.addIfNotAlreadyThere(name);
            // A value never starts with "--": "--out --seconds 1" lacks the file, it does not
            // write one named "--seconds".
            if (flags.contains(name))
                options.set(name, "1");
            else if (i + 1 < argc && !juce::String::fromUTF8(argv[i + 1]).startsWith("--"))
                options.set(name, juce::String::fromUTF8(argv[++i]));
            else
                withoutValue.addIfNotAlreadyThere(name);
        }
    }

    // The first thing wrong with the line for this command, as one line; empty when none is.
    juce::String problem(const CommandRules& command) const
    {
        const juce::String prefix = juce::String(command.name) + ": ";
        for (const auto& name : withoutValue)
            if (rule(command, name) != nullptr)
                return prefix + "--" + name + " needs a value";
        auto given = options.getAllKeys();
        given.addArray(withoutValue);
        for (const auto& name : given)
            if (rule(command, name) == nullptr)
                return prefix + "unknown option --" + name + " (" + command.name + " takes " + optionList(command) + ")";
        if (!repeated.isEmpty())
            return prefix + "--" + repeated[0] + " is given more than once";
        const int extra = words.size() - 1;
        if (extra > 0 && command.maxWords == 0)
            return prefix + "unexpected argument '" + words[1] + "'";
        if (extra < command.minWords || extra > command.maxWords)
            return prefix + "use " + command.usage;
        for (const auto& o : command.options)
        {
            if (!has(o.name))
            {
                if (o.required)
                    return prefix + "--" + o.name + " " + o.what + " is required";
                continue;
            }
            const auto value = options[o.name];
            if (const auto why = valueProblem(o, value); why.isNotEmpty())
                return prefix + "--" + o.name + " " + why + (value.isEmpty() ? juce::String() : ", not '" + value + "'");
        }
        return {};
    }

    bool has(const juce::String& name) const { return options.containsKey(name); }
    juce::String get(const juce::String& name, const juce::String& fallback = {}) const
    {
        return has(name) ? options[name] : fallback;
    }
    // Values the command's rules have passed (see problem()).
    double number(const juce::String& name, double fallback) const
    {
        return has(name) ? decimalNumber(options[name]).value_or(fallback) : fallback;
    }
    juce::uint32 seed(const juce::String& name, juce::uint32 fallback) const
    {
        const auto n = has(name) ? decimalNumber(options[name]) : std::nullopt;
        return n ? seedFromNumber(*n).value_or(fallback) : fallback;
    }

private:
    static const Option* rule(const CommandRules& command, const juce::String& name)
    {
        for (const auto& o : command.options)
            if (name == o.name)
                return &o;
        return nullptr;
    }

    static juce::String optionList(const CommandRules& command)
    {
        juce::StringArray names;
        for (const auto& o : command.options)
            names.add("--" + juce::String(o.name));
        return names.joinIntoString(", ");
    }

    static juce::String numberText(double v) { return juce::String(v, 6, false).trimCharactersAtEnd("0").trimCharactersAtEnd("."); }

    // Why a value does not fit its option; empty when it does.
    static juce::String valueProblem(const Option& o, const juce::String& value)
    {
        if (o.kind == Option::flag)
            return {};
        if (value.isEmpty())
            return "needs a value";
        if (o.kind == Option::text)
            return {};
        if (o.kind == Option::path)
            return juce::File::getCurrentWorkingDirectory().getChildFile(value).exists() ? juce::String()
                                                                                          : juce::String("names no file or folder");
        const auto n = decimalNumber(value);
        if (o.kind == Option::seed)
            return n ? juce::String() : juce::String("must be a number");
        const bool whole = o.kind == Option::whole;
        const juce::String range = (o.aboveMin ? "above " + numberText(o.min) + " and at most " : "from " + numberText(o.min) + " to ")
                                   + numberText(o.max);
        const juce::String wanted = (whole ? "must be a whole number " : "must be a number ") + range;
        if (!n || (whole && *n != std::trunc(*n)) || *n > o.max || *n < o.min || (o.aboveMin && *n == o.min))
            return wanted;
        return {};
    }

    juce::StringPairArray options { false }; // "--seed 5" -> seed = 5; a flag -> "1"; names as written
    juce::StringArray withoutValue, repeated;
};

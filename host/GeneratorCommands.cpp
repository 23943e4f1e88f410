// talvek-host latents and pattern: the generative engine seen from outside. Every answer is one
// JSON object (or array) per line, doubles with 17 significant digits so they read back to the
// same bits, booleans as true/false.
//
// Input is read strictly: a knob id or override row this command does not know, a value of the
// wrong type or a row that is not 32 integers is an error (exit code 2 and a message on stderr),
// so a typo in a test case never silently turns into a default.
#include "host/Commands.h"

#include "engine/Pattern.h"
#include "engine/PatternDna.h"
#include "state/JsonText.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace
{
struct Input
{
    // The initial values are what a key or option left out of the input ends up meaning.
    uint32_t seed = 0;
    talvek::Knobs knobs = talvek::defaultKnobs;
    talvek::Overrides overrides {};
};

// ---- writing

void appendDouble(std::string& out, double v)
{
    // The longest %.17g result has 24 characters (sign, 17 digits, point, and an exponent such as
    // e-308), so 40 bytes hold it with its terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out += buf;
}

void appendInt(std::string& out, int v) { out += std::to_string(v); }
void appendBool(std::string& out, bool v) { out += v ? "true" : "false"; }

// "name": prefixed by a comma unless it opens its object.
void key(std::string& out, const char* name, bool first = false)
{
    // The name is written without escaping, so it has to be a plain literal with no quotes or
    // backslashes.
    if (!first)
        out += ',';
    out += '"';
    out += name;
    out += "\":";
}

// Writes one named array of step objects. The write callback gets only the step and appends
// through its own capture, so it must have captured the same string that is passed as out. Its
// first key needs first = true, because the opening brace has just been written here.
template <typename Step, typename WriteStep>
void appendLine(std::string& out, const char* name, const std::array<Step, talvek::numSteps>& steps, WriteStep write)
{
    key(out, name);
    out += '[';
    for (int i = 0; i < talvek::numSteps; ++i)
    {
        if (i > 0)
            out += ',';
        out += '{';
        write(steps[size_t(i)]);
        out += '}';
    }
    out += ']';
}

// The key order is fixed by the order of the calls below, and the text ends in a newline so that
// each pattern fills exactly one line.
std::string patternJson(const talvek::Pattern& p)
{
    std::string out;
    out.reserve(12000);
    out += '{';
    key(out, "len", true);
    appendInt(out, p.len);
    key(out, "dubLen");
    appendInt(out, p.dubLen);
    key(out, "scaleCount");
    appendInt(out, p.scaleCount);
    // Shared by the acid and acid2 rows, which hold the same step type.
    const auto acid = [&out](const talvek::AcidStep& s) {
        key(out, "on", true);
        appendBool(out, s.on);
        key(out, "note");
        appendInt(out, s.note);
        key(out, "oct");
        appendInt(out, s.oct);
        key(out, "acc");
        appendBool(out, s.acc);
        key(out, "slide");
        appendBool(out, s.slide);
    };
    appendLine(out, "acid", p.acid, acid);
    appendLine(out, "dub", p.dub, [&out](const talvek::DubStep& s) {
        key(out, "on", true);
        appendBool(out, s.on);
        key(out, "move");
        appendInt(out, s.move);
        key(out, "spreadOct");
        appendInt(out, s.spreadOct);
    });
    appendLine(out, "bass", p.bass, [&out](const talvek::BassStep& s) {
        key(out, "on", true);
        appendBool(out, s.on);
        key(out, "degree");
        appendInt(out, s.degree);
        key(out, "len");
        appendInt(out, s.len);
        key(out, "alt");
        appendInt(out, s.alt);
    });
    appendLine(out, "perc", p.perc, [&out](const talvek::PercStep& s) {
        key(out, "hat", true);
        appendInt(out, s.hat);
        key(out, "rim");
        appendBool(out, s.rim);
        key(out, "openPos");
        appendBool(out, s.openPos);
    });
    appendLine(out, "acid2", p.acid2, acid);
    out += "}\n";
    return out;
}

// One inner array per step, each with numFields numbers in field order.
std::string latentsJson(const talvek::Latents& lat)
{
    std::string out;
    out += '[';
    for (int s = 0; s < talvek::numSteps; ++s)
    {
        out += s > 0 ? ",[" : "[";
        for (int f = 0; f < talvek::numFields; ++f)
        {
            if (f > 0)
                out += ',';
            appendDouble(out, lat[size_t(s)][f]);
        }
        out += ']';
    }
    out += "]\n";
    return out;
}

// Goes through C's buffered stdout, so the commands flush before they return.
void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// ---- reading

std::optional<double> numberOf(const juce::var& v)
{
    // The type is tested first because juce::var converts freely: the string "3" would become 3
    // and true would become 1 instead of being refused.
    if (v.isInt() || v.isInt64() || v.isDouble())
        return double(v);
    return std::nullopt;
}

// Parses text with the instrument's JSON reader (exact numbers, bounded nesting); false with a
// message when it is not JSON.
bool parseJson(const juce::String& text, juce::var& out, juce::String& error)
{
    out = talvek::parseJson(text);
    if (out.isVoid())
    {
        error = "bad JSON (not JSON, or nested deeper than " + juce::String(talvek::maxNesting) + " levels)";
        return false;
    }
    return true;
}

// Index of name in a table of names, or -1.
template <size_t N>
int nameIndex(const char* const (&names)[N], const juce::String& name)
{
    // The comparison is exact, including upper and lower case.
    for (size_t i = 0; i < N; ++i)
        if (name == juce::String::fromUTF8(names[i]))
            return int(i);
    return -1;
}

// Knob id -> number over the defaults. The three knobs whose state form is a name (algo, scale,
// chord) also take that name.
bool readKnobs(const juce::var& v, talvek::Knobs& knobs, juce::String& error)
{
    // Values are stored as the properties are walked, so after a failure some knobs may already be
    // changed. Callers drop the whole Input in that case.
    auto* obj = v.getDynamicObject();
    if (obj == nullptr)
    {
        error = "knobs must be an object of knob id to number";
        return false;
    }
    for (const auto& prop : obj->getProperties())
    {
        const auto id = prop.name.toString();
        const int k = talvek::knobIndex(id.toRawUTF8());
        if (k < 0)
        {
            error = "unknown knob id '" + id + "'";
            return false;
        }
        if (prop.value.isString())
        {
            // Stays -1 for a knob without a name table, so a quoted number such as "0.5" is
            // refused in the same way as an unknown name.
            int index = -1;
            if (k == talvek::kAlgo)
                index = nameIndex(talvek::algoNames, prop.value.toString());
            else if (k == talvek::kScale)
                index = nameIndex(talvek::scaleNames, prop.value.toString());
            else if (k == talvek::kChord)
                index = nameIndex(talvek::chordNames, prop.value.toString());
            if (index < 0)
            {
                error = "knob '" + id + "' must be a number";
                return false;
            }
            // A name is stored as its position in the table: the third name becomes 2.
            knobs[k] = index;
            continue;
        }
        const auto n = numberOf(prop.value);
        if (!n)
        {
            error = "knob '" + id + "' must be a number";
            return false;
        }
        knobs[k] = *n;
    }
    return true;
}

// Rows of 32 integers over all-zero rows. The gate rows keep the sign, the condition rows are
// clamped to 0..4, as the state readers store them.
bool readOverrides(const juce::var& v, talvek::Overrides& ovr, juce::String& error)
{
    auto* obj = v.getDynamicObject();
    if (obj == nullptr)
    {
        error = "overrides must be an object of rows";
        return false;
    }
    // The row index r comes from overrideRowNames, so these pointers must follow the order of that
    // table. The gate rows must also stay the first three, since the r < 3 test below tells the
    // two kinds apart.
    std::array<int8_t, talvek::numSteps>* rows[5] = { &ovr.acid, &ovr.dub, &ovr.acc, &ovr.cond, &ovr.condDub };
    for (const auto& prop : obj->getProperties())
    {
        const auto name = prop.name.toString();
        const int r = nameIndex(talvek::overrideRowNames, name);
        if (r < 0)
        {
            error = "unknown overrides row '" + name + "'";
            return false;
        }
        const auto* arr = prop.value.getArray();
        // The exact length is required up front, which keeps every getReference(i) below within
        // the array.
        if (arr == nullptr || arr->size() != talvek::numSteps)
        {
            error = "overrides row '" + name + "' must be an array of 32 integers";
            return false;
        }
        for (int i = 0; i < talvek::numSteps; ++i)
        {
            const auto n = numberOf(arr->getReference(i));
            // Whole numbers pass even when written as doubles: 3.0 is accepted, 2.5 is not.
            if (!n || *n != std::trunc(*n))
            {
                error = "overrides row '" + name + "' must be an array of 32 integers";
                return false;
            }
            // In a gate row 7 becomes 1, -3 becomes -1 and 0 stays 0; in a condition row 9 becomes
            // 4 and -2 becomes 0. The reduction happens while the value is still a double, so 300
            // cannot wrap in the cast to int8_t.
            const double x = *n;
            (*rows[r])[size_t(i)] = int8_t(r < 3 ? (x > 0.0) - (x < 0.0) : juce::jlimit(0.0, 4.0, x));
        }
    }
    return true;
}

// An absent option counts as success and leaves out void, so the caller has to ask args.has again
// before it reads the value.
bool readJsonOption(const Args& args, const char* name, juce::var& out, juce::String& error)
{
    if (!args.has(name))
        return true;
    if (!parseJson(args.get(name), out, error))
    {
        error = "--" + juce::String(name) + ": " + error;
        return false;
    }
    return true;
}

// One stdin line: {"seed": N, "knobs": {...}, "overrides": {...}}, the last two optional.
bool readLine(const juce::String& line, Input& in, juce::String& error)
{
    // Expects a fresh Input, since only the parts present in the line are overwritten.
    juce::var v;
    if (!parseJson(line, v, error))
        return false;
    auto* obj = v.getDynamicObject();
    if (obj == nullptr)
    {
        error = "each line must be an object with \"seed\"";
        return false;
    }
    // All keys are checked before any value is read, so a misspelt "knob" is reported instead of
    // being passed over.
    for (const auto& prop : obj->getProperties())
    {
        const auto name = prop.name.toString();
        if (name != "seed" && name != "knobs" && name != "overrides")
        {
            error = "unknown key '" + name + "'";
            return false;
        }
    }
    // A missing seed gives a void value, which numberOf refuses, so it ends in the same message as
    // a seed of the wrong type.
    const auto n = numberOf(obj->getProperty("seed"));
    const auto seed = n ? seedFromNumber(*n) : std::nullopt;
    if (!seed)
    {
        error = "\"seed\" must be a number";
        return false;
    }
    in.seed = *seed;
    if (obj->hasProperty("knobs") && !readKnobs(obj->getProperty("knobs"), in.knobs, error))
        return false;
    if (obj->hasProperty("overrides") && !readOverrides(obj->getProperty("overrides"), in.overrides, error))
        return false;
    return true;
}

// The latents depend on the seed alone; knobs and overrides come in only when the pattern is
// computed from them.
std::string patternOf(const Input& in)
{
    return patternJson(talvek::computePattern(talvek::makeLatents(in.seed), in.knobs, &in.overrides));
}

// Returns the exit code so that callers can report and leave in one statement. The message goes to
// stderr, which keeps stdout pure JSON.
int fail(const char* command, const juce::String& error)
{
    std::cerr << command << ": " << error << "\n";
    return 2;
}

// Stops at the first bad line; the patterns of the lines before it have been printed by then.
int patternsFromStdin()
{
    std::string line;
    // Blank lines are skipped but still counted, so the number in an error message matches the
    // line's place in the input.
    for (int number = 1; std::getline(std::cin, line); ++number)
    {
        const auto text = juce::String::fromUTF8(line.data(), int(line.size()));
        if (text.trim().isEmpty())
            continue;
        // Made anew for each line, so knobs and overrides do not carry over from one line to the
        // next.
        Input in;
        juce::String error;
        if (!readLine(text, in, error))
        {
            // Pushes out the finished patterns before the error message appears on stderr.
            std::fflush(stdout);
            return fail("pattern", "line " + juce::String(number) + ": " + error);
        }
        print(patternOf(in));
    }
    std::fflush(stdout);
    return 0;
}
} // namespace

int latentsCommand(const Args& args)
{
    print(latentsJson(talvek::makeLatents(args.seed("seed", 0))));
    std::fflush(stdout);
    return 0;
}

// With --seed it prints one pattern from the options; without it, one pattern per line of stdin.
int patternCommand(const Args& args)
{
    if (!args.has("seed"))
    {
        // The stdin path never looks at these options, so without this check they would be ignored
        // silently.
        if (args.has("knobs") || args.has("overrides"))
            return fail("pattern", "--knobs and --overrides need --seed (without it, lines are read from stdin)");
        return patternsFromStdin();
    }
    Input in;
    in.seed = args.seed("seed", 0);
    juce::String error;
    juce::var knobs, overrides;
    // Both texts are parsed before either is applied, so bad JSON in the overrides is reported
    // ahead of an unknown knob id.
    if (!readJsonOption(args, "knobs", knobs, error) || !readJsonOption(args, "overrides", overrides, error))
        return fail("pattern", error);
    // The check for presence is needed: an absent option left a void value, which readKnobs would
    // refuse as not being an object.
    if (args.has("knobs") && !readKnobs(knobs, in.knobs, error))
        return fail("pattern", error);
    if (args.has("overrides") && !readOverrides(overrides, in.overrides, error))
        return fail("pattern", error);
    // Reached only when all input was valid, so a failed command prints no pattern.
    print(patternOf(in));
    std::fflush(stdout);
    return 0;
}

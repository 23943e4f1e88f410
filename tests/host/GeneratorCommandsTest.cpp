// talvek-host latents and pattern, checked against the engine computed in this process.
#include "support/HostRun.h"

#include "engine/Pattern.h"
#include "engine/PatternDna.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace
{
// Blank lines are dropped, so the size is the number of lines that carry text.
juce::StringArray lines(const juce::String& text)
{
    auto out = juce::StringArray::fromLines(text.trim());
    out.removeEmptyStrings();
    return out;
}

// Runs talvek-host pattern with its standard input read from a file of the given lines.
HostResult runPatternStdin(const juce::StringArray& input)
{
    // Deleted when this goes out of scope, which is after runCommand has returned with the output.
    const juce::TemporaryFile file(".jsonl");
    file.getFile().replaceWithText(input.joinIntoString("\n") + "\n");
    // The two paths are passed as $0 and $1 instead of being put into the command's text, so
    // spaces or quotes in them do no harm. exec puts talvek-host in the shell's place, so the exit
    // code is its own.
    return runCommand(juce::StringArray { "/bin/sh", "-c", "exec \"$0\" pattern < \"$1\"", TALVEK_HOST_PATH,
                                          file.getFile().getFullPathName() });
}

// Compares one printed pattern with the engine's, entry by entry, all 32 steps of every line.
testing::AssertionResult samePattern(const juce::String& json, const talvek::Pattern& want)
{
    juce::var v;
    if (juce::JSON::parse(json, v).failed() || !v.isObject())
        return testing::AssertionFailure() << "not a JSON object: " << json.substring(0, 120);
    // The lengths say how much of a line is played; they are compared on their own because the
    // steps below are compared to the full 32 whatever the lengths are.
    if (int(v["len"]) != want.len || int(v["dubLen"]) != want.dubLen || int(v["scaleCount"]) != want.scaleCount)
        return testing::AssertionFailure() << "lengths differ";
    // The sizes come first because the loop below indexes each array without asking. A missing
    // line fails here too, since size() of a var that is not an array is 0.
    const char* names[] = { "acid", "dub", "bass", "perc", "acid2" };
    for (const char* name : names)
        if (v[name].size() != talvek::numSteps)
            return testing::AssertionFailure() << name << " has " << v[name].size() << " steps";
    for (int i = 0; i < talvek::numSteps; ++i)
    {
        const auto at = [&](const char* line) { return v[line][i]; };
        // The two acid lines have the same kind of step and share one comparison.
        for (auto [line, s] : { std::pair { "acid", want.acid[size_t(i)] }, std::pair { "acid2", want.acid2[size_t(i)] } })
        {
            const auto o = at(line);
            // A var holding the number 1 would also convert to true, so "on" has to be a real JSON
            // boolean.
            if (!o["on"].isBool() || bool(o["on"]) != s.on || int(o["note"]) != s.note || int(o["oct"]) != s.oct
                || bool(o["acc"]) != s.acc || bool(o["slide"]) != s.slide)
                return testing::AssertionFailure() << line << " step " << i << " differs";
        }
        const auto d = at("dub");
        const auto& ds = want.dub[size_t(i)];
        if (bool(d["on"]) != ds.on || int(d["move"]) != ds.move || int(d["spreadOct"]) != ds.spreadOct)
            return testing::AssertionFailure() << "dub step " << i << " differs";
        const auto b = at("bass");
        const auto& bs = want.bass[size_t(i)];
        if (bool(b["on"]) != bs.on || int(b["degree"]) != bs.degree || int(b["len"]) != bs.len || int(b["alt"]) != bs.alt)
            return testing::AssertionFailure() << "bass step " << i << " differs";
        const auto p = at("perc");
        const auto& ps = want.perc[size_t(i)];
        if (int(p["hat"]) != ps.hat || bool(p["rim"]) != ps.rim || bool(p["openPos"]) != ps.openPos)
            return testing::AssertionFailure() << "perc step " << i << " differs";
    }
    return testing::AssertionSuccess();
}

// The var takes over the new object and frees it through its reference count. The last argument
// puts the JSON on one line, which the standard input form needs, as it takes one record a line.
juce::String knobsJson(const talvek::Knobs& k)
{
    auto* obj = new juce::DynamicObject();
    for (int i = 0; i < talvek::numKnobs; ++i)
        obj->setProperty(talvek::knobIds[i], k[i]);
    return juce::JSON::toString(juce::var(obj), true);
}

juce::String overridesJson(const talvek::Overrides& o)
{
    // In the order of talvek::overrideRowNames, which the loop below pairs with by index. A change
    // to one without the other would write a row under the wrong name.
    const std::array<int8_t, talvek::numSteps>* rows[] = { &o.acid, &o.dub, &o.acc, &o.cond, &o.condDub };
    auto* obj = new juce::DynamicObject();
    for (int r = 0; r < 5; ++r)
    {
        juce::Array<juce::var> row;
        for (auto x : *rows[r])
            row.add(int(x));
        obj->setProperty(talvek::overrideRowNames[r], row);
    }
    return juce::JSON::toString(juce::var(obj), true);
}

// Random knob records across (and a little beyond) every range, with random overrides.
struct Case
{
    uint32_t seed;
    talvek::Knobs knobs;
    talvek::Overrides ovr;
};

// Each call takes the next numbers of the caller's rng, so one more or one fewer draw in here
// changes every case after it.
Case randomCase(std::mt19937& rng)
{
    Case c { uint32_t(rng()), talvek::defaultKnobs, {} };
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < talvek::numKnobs; ++i)
    {
        const auto& r = talvek::knobRanges[i];
        // Reaches a tenth of the range past both ends: a range of 0 to 8 gives -0.8 to 8.8, which
        // an integral knob rounds to -1 to 9. So the generator's handling of values outside the
        // range is compared too.
        const double x = r.min - 0.1 * (r.max - r.min) + 1.2 * (r.max - r.min) * u(rng);
        c.knobs[i] = r.integral ? std::floor(x + 0.5) : x;
    }
    for (int s = 0; s < talvek::numSteps; ++s)
    {
        // -1, 0 or 1. The remainder is made an int before the subtraction, because 0 - 1 would
        // wrap round in the generator's unsigned type.
        c.ovr.acid[size_t(s)] = int8_t(int(rng() % 3) - 1);
        c.ovr.dub[size_t(s)] = int8_t(int(rng() % 3) - 1);
        c.ovr.acc[size_t(s)] = int8_t(int(rng() % 3) - 1);
        // The two condition rows take 0 to 4 and have no negative values.
        c.ovr.cond[size_t(s)] = int8_t(rng() % 5);
        c.ovr.condDub[size_t(s)] = int8_t(rng() % 5);
    }
    return c;
}
} // namespace

TEST(HostLatents, PrintsTheSeedsLatentsToTheBit)
{
    // The seed is truncated and taken modulo 2^32, as everywhere a seed comes from outside.
    const struct
    {
        const char* arg;
        uint32_t seed;
    } cases[] = { { "0", 0u }, { "5", 5u }, { "4294967295", 0xFFFFFFFFu }, { "4294967301", 5u },
                  { "-1", 0xFFFFFFFFu }, { "7.9", 7u }, { "999999999", 999999999u } };
    // 4294967301 is 4294967296 + 5 and so must give the latents of 5; -1 wraps to 4294967295, and
    // 7.9 loses its fraction.
    for (const auto& c : cases)
    {
        const auto r = runHost({ "latents", "--seed", c.arg });
        ASSERT_EQ(r.exitCode, 0) << c.arg << "\n" << r.output;
        ASSERT_EQ(lines(r.output).size(), 1) << c.arg;
        // Read with strtod: JUCE's JSON reader drops digits of values below 0.1.
        const auto numbers = juce::StringArray::fromTokens(r.output.removeCharacters("[] \n"), ",", "");
        // With the brackets gone the nested arrays are one flat list, step after step, so field f
        // of step s is at s * numFields + f. The nesting itself is checked on the raw output just
        // below.
        ASSERT_EQ(numbers.size(), talvek::numSteps * talvek::numFields) << c.arg;
        ASSERT_TRUE(r.output.trim().startsWith("[[") && r.output.trim().endsWith("]]"));
        const auto want = talvek::makeLatents(c.seed);
        for (int s = 0; s < talvek::numSteps; ++s)
            for (int f = 0; f < talvek::numFields; ++f)
            {
                const auto text = numbers[s * talvek::numFields + f];
                // Equal without a tolerance: the command has to print enough digits for each value
                // to read back as the very same number.
                ASSERT_EQ(std::strtod(text.toRawUTF8(), nullptr), want[size_t(s)][f])
                    << c.arg << " step " << s << " field " << f << ": " << text;
            }
    }
}

// Each case holds its input twice, as the JSON given to the command and as the k and o given to
// the engine here. The two are kept in step by hand, so a change to one needs the same change to
// the other.
TEST(HostPattern, MatchesTheGeneratorForGivenKnobsAndOverrides)
{
    // Every acid step forced with 1 and every dub step with -1, so both signs pass through the
    // JSON.
    talvek::Overrides forced {};
    forced.acid.fill(1);
    forced.dub.fill(-1);
    const struct
    {
        uint32_t seed;
        juce::String knobs, overrides;
        talvek::Knobs k;
        talvek::Overrides o;
    } cases[] = {
        { 1, {}, {}, talvek::defaultKnobs, {} },
        // Missing ids keep their defaults; names are taken for the three named knobs.
        { 2, R"({"steps": 5, "algo": "arp", "scale": "Minor pent."})", {},
          [] { auto k = talvek::defaultKnobs; k[talvek::kSteps] = 5; k[talvek::kAlgo] = 2; k[talvek::kScale] = 6; return k; }(), {} },
        // Every line printed to 32 steps although only 4 are played.
        { 3, R"({"steps": 4, "dubSteps": 3})", {},
          [] { auto k = talvek::defaultKnobs; k[talvek::kSteps] = 4; k[talvek::kDubSteps] = 3; return k; }(), {} },
        // Out-of-range knobs reach the generator, which clamps them.
        { 4, R"({"density": 7, "steps": 99, "cell": -3})", {},
          [] { auto k = talvek::defaultKnobs; k[talvek::kDensity] = 7; k[talvek::kSteps] = 99; k[talvek::kCell] = -3; return k; }(), {} },
        { 5, {}, overridesJson(forced), talvek::defaultKnobs, forced },
        // Missing rows are zero; the rows are indexed by played step, through the offsets.
        { 6, R"({"acidOffset": 5, "dubOffset": 3})", R"({"acid": [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]})",
          [] { auto k = talvek::defaultKnobs; k[talvek::kAcidOffset] = 5; k[talvek::kDubOffset] = 3; return k; }(),
          [] { talvek::Overrides o {}; o.acid.fill(1); return o; }() },
    };
    for (const auto& c : cases)
    {
        juce::StringArray args { "pattern", "--seed", juce::String(c.seed) };
        // An empty text leaves the option out altogether, so case 1 also shows what the command
        // assumes without --knobs and --overrides: the default knobs and rows of zeros.
        if (c.knobs.isNotEmpty())
            args.addArray({ "--knobs", c.knobs });
        if (c.overrides.isNotEmpty())
            args.addArray({ "--overrides", c.overrides });
        const auto r = runHost(args);
        ASSERT_EQ(r.exitCode, 0) << c.seed << "\n" << r.output;
        // One line only, because samePattern parses the whole output as a single object.
        ASSERT_EQ(lines(r.output).size(), 1);
        EXPECT_TRUE(samePattern(r.output, talvek::computePattern(talvek::makeLatents(c.seed), c.k, &c.o))) << "seed " << c.seed;
    }
}

// Sends 400 records to one process, so anything carried over from one record to the next would
// show up as a difference from the engine, which computes each pattern afresh.
TEST(HostPattern, StdinLinesGiveOnePatternEachInOneProcess)
{
    // A fixed seed, so a failing line fails again on the next run.
    std::mt19937 rng(20951);
    juce::StringArray input;
    std::vector<talvek::Pattern> want;
    for (int i = 0; i < 400; ++i)
    {
        // Drawn in full even if the line uses only the seed, so the random sequence does not
        // depend on the shape of the line.
        const auto c = randomCase(rng);
        // Every shape of line: seed only, with knobs, with overrides, with both.
        juce::String line = "{\"seed\": " + juce::String(c.seed);
        // Knobs on odd i, overrides when i % 4 is 2 or 3. So i = 0 is the seed only, 1 has knobs,
        // 2 has overrides and 3 has both.
        if (i % 2 == 1)
            line << ", \"knobs\": " << knobsJson(c.knobs);
        if (i % 4 >= 2)
            line << ", \"overrides\": " << overridesJson(c.ovr);
        input.add(line + "}");
        if (i % 6 == 5)
            input.add("   "); // blank lines are skipped
        // What a line without overrides must amount to: every row zero.
        const talvek::Overrides none {};
        want.push_back(talvek::computePattern(talvek::makeLatents(c.seed), i % 2 == 1 ? c.knobs : talvek::defaultKnobs,
                                              i % 4 >= 2 ? &c.ovr : &none));
    }
    const auto r = runPatternStdin(input);
    ASSERT_EQ(r.exitCode, 0) << r.output.substring(0, 400);
    const auto got = lines(r.output);
    // One pattern for each record and none for the 66 blank lines. The sizes must agree before the
    // loop pairs the two lists by index.
    ASSERT_EQ(got.size(), int(want.size()));
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_TRUE(samePattern(got[int(i)], want[i])) << "line " << i + 1;
}

TEST(HostPattern, RefusesBadInputWithAMessage)
{
    // Thirty times "0," and a last 0 make 31 entries, one too few.
    const juce::String row31 = "[" + juce::String::repeatedString("0,", 30) + "0]";
    // 0.5 and 31 zeros make the full 32 entries, so only the fraction can be the reason for the
    // refusal.
    const juce::String row32half = "[0.5" + juce::String::repeatedString(",0", 31) + "]";
    const struct
    {
        juce::StringArray args;
        // A part of the expected message. Some rows are near misses of good input: 1e999 is
        // written as a number but is too large for a double, "Lydian" is a text where a known
        // scale name would pass, and "gate" is a knob id but not an overrides row.
        const char* message;
    } cases[] = {
        { { "latents" }, "--seed N is required" },
        { { "latents", "--seed", "five" }, "--seed must be a number" },
        { { "pattern", "--seed", "1e999" }, "--seed must be a number" },
        { { "pattern", "--seed", "1", "--knobs", "{bad" }, "bad JSON" },
        { { "pattern", "--seed", "1", "--knobs", "[1,2]" }, "knobs must be an object" },
        { { "pattern", "--seed", "1", "--knobs", R"({"densty": 1})" }, "unknown knob id 'densty'" },
        { { "pattern", "--seed", "1", "--knobs", R"({"density": "high"})" }, "knob 'density' must be a number" },
        { { "pattern", "--seed", "1", "--knobs", R"({"scale": "Lydian"})" }, "knob 'scale' must be a number" },
        { { "pattern", "--seed", "1", "--knobs", R"({"gate": true})" }, "knob 'gate' must be a number" },
        { { "pattern", "--seed", "1", "--overrides", R"({"acid": )" + row31 + "}" }, "must be an array of 32 integers" },
        { { "pattern", "--seed", "1", "--overrides", R"({"cond": )" + row32half + "}" }, "must be an array of 32 integers" },
        { { "pattern", "--seed", "1", "--overrides", R"({"gate": []})" }, "unknown overrides row 'gate'" },
        { { "pattern", "--seed", "1", "--knobs", juce::String::repeatedString("[", 5000) }, "nested deeper than" },
        { { "pattern", "--knobs", "{}" }, "need --seed" },
    };
    for (const auto& c : cases)
    {
        const auto r = runHost(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.joinIntoString(" ");
        EXPECT_TRUE(r.output.contains(c.message)) << c.args.joinIntoString(" ") << "\n" << r.output;
        // A printed pattern begins with its "len" key, so this text in the output would mean that
        // something was generated despite the refusal.
        EXPECT_FALSE(r.output.contains("{\"len\"")) << "printed a pattern for " << c.args.joinIntoString(" ");
    }
}

// The bad line is the third of four. The two before it must still be answered, and the good one
// after it must not be.
TEST(HostPattern, StdinStopsAtTheFirstBadLineAfterPrintingTheGoodOnes)
{
    const struct
    {
        const char* line;
        const char* message;
    } cases[] = {
        { R"({"knobs": {}})", "\"seed\" must be a number" },
        { R"({"seed": "7"})", "\"seed\" must be a number" },
        { R"({"seed": 7, "knob": {}})", "unknown key 'knob'" },
        { R"({"seed": 7, "overrides": {"dub": [1]}})", "must be an array of 32 integers" },
        { "[1, 2, 3]", "must be an object" },
        { "{\"seed\": 7", "bad JSON" },
    };
    for (const auto& c : cases)
    {
        const auto r = runPatternStdin({ R"({"seed": 1})", R"({"seed": 2})", c.line, R"({"seed": 3})" });
        EXPECT_EQ(r.exitCode, 2) << c.line;
        // The output holds the patterns and the message together, so the text is cut to start at
        // "pattern: ", which is kept. The line number in the message counts from 1.
        const auto message = r.output.fromFirstOccurrenceOf("pattern: ", true, false).trim();
        EXPECT_TRUE(message.startsWith("pattern: line 3: ") && message.contains(c.message)) << c.line << "\n" << message;
        // Two and not three: the record with seed 3 would add another line if reading went on
        // after the error.
        int printed = 0;
        for (const auto& l : lines(r.output))
            printed += l.startsWith("{\"len\"") ? 1 : 0;
        EXPECT_EQ(printed, 2) << c.line;
    }
}

TEST(HostRender, SeedMakesRendersRepeatable)
{
    // Gives back the whole file as bytes, so the comparison covers the header as well as the
    // samples. The WAV is temporary and is deleted on return.
    const auto render = [](const char* seed) {
        const juce::TemporaryFile out(".wav");
        const auto r = runHost({ "render", "--out", out.getFile().getFullPathName(), "--seconds", "3", "--seed", seed });
        EXPECT_EQ(r.exitCode, 0) << r.output;
        juce::MemoryBlock bytes;
        out.getFile().loadFileAsData(bytes);
        return bytes;
    };
    const auto a = render("5"), b = render("5"), c = render("6");
    // A file that could not be loaded leaves the block empty, and two empty blocks would be equal,
    // so the size is checked before the comparison.
    EXPECT_GT(a.getSize(), 1000u);
    EXPECT_EQ(a, b);
    // Another seed must change the result; otherwise a render that ignored --seed would pass the
    // line above.
    EXPECT_NE(a, c);
    EXPECT_NE(runHost({ "render", "--out", "/tmp/x.wav", "--seed", "five" }).exitCode, 0);
}

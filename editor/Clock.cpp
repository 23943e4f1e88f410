/*
 * Turns a fixed-form time stamp into milliseconds in three steps, each relying on the one before:
 * the layout, the range of each number, then a comparison with the date juce::Time made of them.
 */
#include "editor/Clock.h"

namespace talvek
{
std::optional<juce::int64> parseLocalTime(const juce::String& text)
{
    const auto t = text.trim();
    if (t.length() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    // getIntValue would accept a sign or stop early at a letter, so each digit position is checked
    // first.
    for (int i : { 0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18 })
        if (!juce::CharacterFunctions::isDigit(t[i]))
            return std::nullopt;
    const int year = t.substring(0, 4).getIntValue(), month = t.substring(5, 7).getIntValue(),
              day = t.substring(8, 10).getIntValue(), hours = t.substring(11, 13).getIntValue(),
              minutes = t.substring(14, 16).getIntValue(), seconds = t.substring(17, 19).getIntValue();
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    // juce::Time counts months from 0; the last argument selects local time.
    const juce::Time time(year, month - 1, day, hours, minutes, seconds, 0, true);
    // mktime carries 31 February into March: such a date names no moment of its own.
    if (time.getYear() != year || time.getMonth() != month - 1 || time.getDayOfMonth() != day)
        return std::nullopt;
    return time.toMilliseconds();
}
} // namespace talvek

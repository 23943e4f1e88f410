#pragma once
// The saved forms a fuzzing process has already shown to reload to themselves. Most inputs are
// refused, or load to a state that an earlier input already saved; reloading and saving again
// such a form each time would repeat a check already made, and costs more than the input's own
// load. So each distinct form is checked once per process, the first time it is saved (which
// is also when an input that crashes the check runs alone). Forms are known by a 64-bit hash
// of their bytes; the set starts over after a million forms.
#include <cstddef>
#include <string_view>
#include <unordered_set>

namespace talvek::fuzz
{
class CheckedForms
{
public:
    // True the first time these bytes are offered: the caller checks them now.
    bool firstTime(const void* data, size_t size)
    {
        if (seen.size() >= capacity)
            seen.clear();
        return seen.insert(std::hash<std::string_view> {}(std::string_view(static_cast<const char*>(data), size))).second;
    }

private:
    static constexpr size_t capacity = size_t(1) << 20;
    std::unordered_set<size_t> seen;
};
} // namespace talvek::fuzz

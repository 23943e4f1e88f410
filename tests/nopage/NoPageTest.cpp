// A program that never shows the page links the library without the page's files: the lookup
// it gets finds nothing, for any path, and the library links without the table.
#include "editor/ResourceTable.h"

#include <gtest/gtest.h>

TEST(NoPage, EveryRequestFindsNothing)
{
    for (const char* path : { "/", "/index.html", "/talv.js", "/fonts/Geist-Variable.woff2", "/firstproject.talvek" })
        EXPECT_FALSE(talvek::findPageResource(path).has_value()) << path;
}

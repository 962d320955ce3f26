#include "launch/ShellWords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct SplitCase {
    const char* text;
    std::optional<Words> words; // nothing: the text is refused
};

const SplitCase SplitCases[] = {
    {"", Words{}},
    {"  \t ", Words{}},
    {"-s -t 0", Words{"-s", "-t", "0"}},
    {"  poweroff  ", Words{"poweroff"}},
    // Quotes group blanks; the quotes themselves go.
    {"--title 'Good night' \"two  words\"", Words{"--title", "Good night", "two  words"}},
    // Quoted and unquoted parts join into one word; an empty pair is a word.
    {"a'b'\"c\"d '' \"\"", Words{"abcd", "", ""}},
    // Nothing is expanded, no shell runs: $, ~, * and ; stay as they are.
    {"$HOME ~ *.txt a;b `x`", Words{"$HOME", "~", "*.txt", "a;b", "`x`"}},
    // Backslash: outside quotes it keeps the next character; in double quotes
    // only before $ ` " \ ; in single quotes never.
    {R"(a\ b \"c\" "x\"y" "p\q" 'r\s')", Words{"a b", "\"c\"", "x\"y", "p\\q", "r\\s"}},
    {"end\\", Words{"end\\"}},
    {"'open", std::nullopt},
    {"\"open", std::nullopt},
    {"a \"b\\\"", std::nullopt},
};

TEST(ShellWords, SplitsLikeAPosixShellWithoutExpanding) {
    for (const SplitCase& c : SplitCases)
        EXPECT_EQ(SplitShellWords(c.text), c.words) << "text: " << c.text;
}

} // namespace

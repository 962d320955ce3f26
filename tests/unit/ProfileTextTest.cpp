// The rules of a profile file as text: the shared table of cases, and the
// table's own syntax, which the Win32 probe and the file store's tests rely on.
#include "settings/ProfileText.h"

#include "profile/ProfileCases.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace profile_cases {
// Cases print as their name in test lists instead of as raw bytes.
inline void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}
} // namespace profile_cases

namespace {

using profile_cases::Case;
using profile_cases::Escaped;
using profile_cases::OperationKind;

// Loads the shared table for the parameterised suite; when loading throws, the suite gets no cases
// instead of failing as it is built, and the error surfaces through the Parses test below.
std::vector<Case> TableOrNothing() {
    try {
        return profile_cases::LoadCases(DORMO_TEST_DATA "/profile-cases.txt");
    } catch (const std::exception&) {
        return {}; // ProfileCaseTable.Parses reports why
    }
}

// Loads the same file a second time so that a broken table fails a test of its own, with the
// exception's message.
TEST(ProfileCaseTable, Parses) {
    EXPECT_NO_THROW(profile_cases::LoadCases(DORMO_TEST_DATA "/profile-cases.txt"));
}

// The table's own syntax, which the Win32 probe relies on as well.
TEST(ProfileCaseTable, ReadsEscapesRepeatsAndContinuations) {
    const std::vector<Case> cases =
        profile_cases::ParseCases("# comment +\n"
                                  "case one\n"
                                  "file \"a\\r\\n\\t\\\\\\\"\\x41\\xff\" + \"b\"*3 +\n"
                                  "     \"c\"\n"
                                  "read \" S \" \"K\" \"\" -> \"v\"\n"
                                  "write \"S\" \"K\" \"w\" -> false\n"
                                  "expect absent\n"
                                  "wine-differs: some reason\n"
                                  "case two\n");
    // "case two" has no lines under it, yet it still counts as a case.
    ASSERT_EQ(cases.size(), 2u);
    const Case& one = cases[0];
    EXPECT_EQ(one.name, "one");
    // Worked: \x41 gives "A", "b"*3 gives "bbb" and the continued line adds "c", so the strings
    // join into one initial text.
    EXPECT_EQ(one.initial, std::optional<std::string>("a\r\n\t\\\"A\xff"
                                                      "bbbc"));
    ASSERT_EQ(one.operations.size(), 2u);
    EXPECT_EQ(one.operations[0].kind, OperationKind::Read);
    // Quotes keep the section's surrounding spaces, so " S " is not trimmed.
    EXPECT_EQ(one.operations[0].section, " S ");
    EXPECT_EQ(one.operations[0].text, "");
    EXPECT_EQ(one.operations[0].expectedValue, "v");
    // Lines are counted from 1 and the continuation counts as a line: comment 1, case 2, file 3-4,
    // read 5, write 6.
    EXPECT_EQ(one.operations[1].line, 6);
    EXPECT_FALSE(one.operations[1].expectedResult);
    // "expect absent" asks for a final check but leaves no final text.
    EXPECT_TRUE(one.checkFinal);
    EXPECT_FALSE(one.final.has_value());
    EXPECT_EQ(one.wineDiffers, "some reason");
    // A case without a file line has no initial text, and without an expect line it has no final
    // check.
    EXPECT_FALSE(cases[1].initial.has_value());
    EXPECT_FALSE(cases[1].checkFinal);

    // Each text must throw runtime_error: an operation before any case, a read one string short,
    // the escape \q, "yes" as a write result, a repeated case name, junk after a string, and a
    // file line led by "posix".
    for (const char* bad :
         {"read \"S\" \"K\" \"d\" -> \"v\"\n", "case a\nread \"S\" \"K\" -> \"v\"\n",
          "case a\nfile \"\\q\"\n", "case a\nwrite \"S\" \"K\" \"v\" -> yes\n", "case a\ncase a\n",
          "case a\nfile \"x\" junk\n", "case a\nposix file \"x\"\n"}) {
        EXPECT_THROW(profile_cases::ParseCases(bad), std::runtime_error) << bad;
    }
}

class ProfileTextCase : public testing::TestWithParam<Case> {};

std::string Where(int line) {
    return "profile-cases.txt:" + std::to_string(line);
}

// Runs the Windows view of one case against the text functions, starting from empty text when the
// case has no file; a successful write replaces the text so that later reads see it, and a refused
// write leaves it unchanged.
TEST_P(ProfileTextCase, OnText) {
    const Case c = profile_cases::ForStore(GetParam(), profile_cases::Store::Windows);
    std::string text = c.initial.value_or("");
    for (const profile_cases::Operation& op : c.operations) {
        SCOPED_TRACE(Where(op.line));
        if (op.kind == OperationKind::Read) {
            // Escaped is used on both sides so that control bytes show readably when values
            // differ.
            EXPECT_EQ(Escaped(profile::ReadFromText(text, op.section, op.key, op.text)),
                      Escaped(op.expectedValue));
            continue;
        }
        const std::optional<std::string> written =
            profile::WriteToText(text, op.section, op.key, op.text);
        EXPECT_EQ(written.has_value(), op.expectedResult);
        if (written)
            text = *written;
    }
    if (c.checkFinal) {
        SCOPED_TRACE(Where(c.line));
        // An absent final compares as empty text here.
        EXPECT_EQ(Escaped(text), Escaped(c.final.value_or("")));
    }
}

// Each test is named after its case, so a failure names the row in the table.
INSTANTIATE_TEST_SUITE_P(Table, ProfileTextCase, testing::ValuesIn(TableOrNothing()),
                         [](const testing::TestParamInfo<Case>& param) {
                             return param.param.name;
                         });

} // namespace

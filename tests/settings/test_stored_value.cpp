// The test of a value the directory chooser makes before it hands a directory
// to the Configure page agrees with the settings file itself: a value reads
// back as the same text exactly when the test names no fault.
#include "QtPrinting.h"

#include "settings/core/IniFile.h"
#include "settings/core/StoredValue.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// One value that the chooser might hand over, with the fault StoredValueFaultOf must name for it;
// label also names the test instance.
struct ValueCase {
    const char *label;
    QString value;
    StoredValueFault fault;
};

// Lets gtest print a case by its label rather than its QString contents.
void PrintTo(const ValueCase &c, std::ostream *out)
{
    *out << c.label;
}

class StoredValueTest : public ::testing::TestWithParam<ValueCase> {};

} // namespace

TEST_P(StoredValueTest, TheFaultNamedIsExactlyWhatTheSettingsFileChanges)
{
    const ValueCase &c = GetParam();
    // Checks the classifier against a real round trip: the value is written by one IniFile, its
    // text parsed by a second, and it must come back equal exactly when the fault is None.
    EXPECT_EQ(StoredValueFaultOf(c.value), c.fault);

    IniFile written("unused");
    written.writeString("ENCODER", "Output", c.value);
    IniFile read("unused");
    read.setContents(written.contents());
    const QString back = read.readString("ENCODER", "Output", "missing");
    // A None value that changed and a faulted value that survived fail alike; for example, " /a/"
    // comes back trimmed to "/a/".
    EXPECT_EQ(back == c.value, c.fault == StoredValueFault::None)
        << "read back " << back.size() << " characters";
    // Nothing after the value is disturbed.
    written.writeString("ENCODER", "Priority", "3");
    // Writing Priority after the value and reading it back shows that the value's line, even a
    // faulted one, did not spill into the next key.
    read.setContents(written.contents());
    EXPECT_EQ(read.readString("ENCODER", "Priority", "missing"), "3");
}

// Longest is '/' plus 1021 'x' plus '/' = 1023 characters, the length at which reading cuts
// values, so OneTooLong, at 1024, loses its last '/'. The lambda names each instance by its label.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredValueTest,
    ::testing::Values(ValueCase{"Plain", "/home/user/music/", StoredValueFault::None},
                      ValueCase{"Root", "/", StoredValueFault::None},
                      ValueCase{"BlanksAndTabInside", "/a b/c\td /", StoredValueFault::None},
                      ValueCase{"EqualsAndBrackets", "/[x]=y;z/", StoredValueFault::None},
                      ValueCase{"Unicode", QString::fromUtf8("/ünï/🎵/"), StoredValueFault::None},
                      ValueCase{"Longest", "/" + QString(1021, 'x') + "/", StoredValueFault::None},
                      ValueCase{"LongestInSurrogates", "/" + QString::fromUtf8("🎵").repeated(510) + "/",
                                StoredValueFault::None},
                      ValueCase{"NewLine", "/a\nb/", StoredValueFault::LineBreak},
                      ValueCase{"CarriageReturn", "/a\rb/", StoredValueFault::LineBreak},
                      ValueCase{"Nul", QString("/a") + QChar(0) + "b/", StoredValueFault::LineBreak},
                      ValueCase{"LeadingBlank", " /a/", StoredValueFault::BlankAtEnd},
                      ValueCase{"TrailingBlank", "/a/ ", StoredValueFault::BlankAtEnd},
                      ValueCase{"TrailingTab", "/a\t", StoredValueFault::BlankAtEnd},
                      ValueCase{"OneTooLong", "/" + QString(1022, 'x') + "/", StoredValueFault::TooLong},
                      ValueCase{"LoneSurrogate", QString("/a") + QChar(0xD800) + "b/",
                                StoredValueFault::NotEncodable}),
    [](const ::testing::TestParamInfo<ValueCase> &info) { return std::string(info.param.label); });

// What the directory chooser hands to the Configure page must come back from
// the settings file as the same text: the chooser's test of a stored value
// agrees with the settings file itself, and leaving a chooser without "OK"
// never changes a directory field.
#include "ChooserScript.h"
#include "QtPrinting.h"

#include "app/ConfigurePage.h"
#include "app/core/IniFile.h"
#include "queues/DirectoryList.h"
#include "queues/core/StoredValue.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct ValueCase {
    const char *label;
    QString value;
    StoredValueFault fault;
};

void PrintTo(const ValueCase &c, std::ostream *out)
{
    *out << c.label;
}

class StoredValueTest : public ::testing::TestWithParam<ValueCase> {};

} // namespace

TEST_P(StoredValueTest, TheFaultNamedIsExactlyWhatTheSettingsFileChanges)
{
    const ValueCase &c = GetParam();
    EXPECT_EQ(StoredValueFaultOf(c.value), c.fault);

    IniFile written("unused");
    written.writeString("ENCODER", "Output", c.value);
    IniFile read("unused");
    read.setContents(written.contents());
    const QString back = read.readString("ENCODER", "Output", "missing");
    EXPECT_EQ(back == c.value, c.fault == StoredValueFault::None)
        << "read back " << back.size() << " characters";
    // Nothing after the value is disturbed.
    written.writeString("ENCODER", "Priority", "3");
    read.setContents(written.contents());
    EXPECT_EQ(read.readString("ENCODER", "Priority", "missing"), "3");
}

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

TEST(ConfigureChoose, EscInALaterChooserKeepsTheFieldAfterAnEarlierOk)
{
    QTemporaryDir temp;
    const QString root = QFileInfo(temp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkdir("first"));
    ASSERT_TRUE(QDir(root).mkdir("second"));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root + "/first"));

    ConfigurePage page;
    const QString before = page.decout->text();
    {
        fixtures::NextChooser ok([](Tchoosedirform &form) { form.btnOK->click(); });
        page.encgetdir->click();
        EXPECT_TRUE(ok.ran());
    }
    EXPECT_EQ(page.encout->text(), root + "/first/");
    {
        fixtures::NextChooser esc([&](Tchoosedirform &form) {
            ASSERT_TRUE(form.cdirlist->setDirectory(root + "/second"));
            QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_Escape);
            EXPECT_FALSE(form.isVisible());
        });
        page.decgetdir->click();
        EXPECT_TRUE(esc.ran());
    }
    EXPECT_EQ(page.decout->text(), before);
    EXPECT_EQ(page.encout->text(), root + "/first/");
    QDir::setCurrent(saved);
}

// The encoder table: every row found by each of its names (its kind, its
// codec list item, its --codec value), and no name shared by two rows.

#include "QtPrinting.h"
#include "encode/core/EncoderTable.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(EncoderTable, EachRowIsFoundByEachOfItsNames)
{
    QStringList codecItems;
    for (const EncoderSpec &spec : EncoderTable())
        codecItems << spec.codecEntry;
    QSet<int> kinds;
    QSet<QString> cliNames;
    for (const EncoderSpec &spec : EncoderTable()) {
        SCOPED_TRACE(spec.codecEntry.toStdString());
        EXPECT_FALSE(kinds.contains(int(spec.kind)));
        kinds.insert(int(spec.kind));
        EXPECT_FALSE(cliNames.contains(spec.cliName));
        cliNames.insert(spec.cliName);

        EXPECT_EQ(&EncoderSpecOf(spec.kind), &spec);
        EXPECT_EQ(EncoderForCodec(spec.codecEntry, codecItems), &spec);
        EXPECT_FALSE(spec.cliName.isEmpty());
        EXPECT_EQ(spec.cliName, spec.cliName.toLower());
        EXPECT_EQ(EncoderForCliName(spec.cliName), &spec);
        EXPECT_EQ(EncoderForCliName(spec.cliName.toUpper()), &spec);
        EXPECT_TRUE(spec.commandLine && spec.readLine && spec.expectation);
    }
    EXPECT_EQ(EncoderCliNames(), (QStringList{"mf98enc", "bladeenc", "plugger"}));
}

TEST(EncoderTable, ANameOfNoRowFindsNone)
{
    for (const char *name : {"", "lame", "mf98", "plugger ", " bladeenc", "Mf98Enc   (c) Marrowfield"})
        EXPECT_EQ(EncoderForCliName(QString::fromUtf8(name)), nullptr) << name;
}

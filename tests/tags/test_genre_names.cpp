/*
 * Checks the genre name table: its 115 entries, sample names across it including the numbering
 * from 80 on, and that no name repeats. It also checks that GenreName gives an empty string for
 * any number outside 0 to 114.
 */
#include "tags/core/GenreNames.h"

#include "QtPrinting.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(GenreNames, HasTheTablesOwnNumberingFrom80On)
{
    const QStringList &names = GenreNames();
    ASSERT_EQ(names.size(), 115);
    const QList<std::pair<int, const char *>> samples = {
        {0, "Blues"},        {12, "Other"},
        {14, "R&B"},         {29, "Jazz+Funk"},
        {40, "AlternRock"},  {62, "Pop/Funk"},
        {67, "Psychadelic"}, {78, "Rock & Roll"},
        {79, "Hard Rock"},   {80, "Folk"},
        {83, "Swing"},       {84, "Bebob"},
        {85, "Latin"},       {92, "Psychedelic Rock"},
        {99, "Humour"},      {108, "Porn Groove"},
        {113, "Samba"},      {114, "Folklore"},
    };
    for (const auto &[index, name] : samples)
        EXPECT_EQ(names.at(index), QString::fromLatin1(name)) << index;
    // A set drops duplicates, so a count of 115 shows that all names differ.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 115) << "every name once";
}

TEST(GenreNames, NumbersOutsideTheTableHaveNoName)
{
    EXPECT_EQ(GenreName(114), QStringLiteral("Folklore"));
    EXPECT_TRUE(GenreName(115).isEmpty());
    EXPECT_TRUE(GenreName(255).isEmpty());
    // Negative numbers get no name either, so the lookup is bounded at both ends.
    EXPECT_TRUE(GenreName(-1).isEmpty());
}

/*
 * Builds the tag options of the command line and checks their values into TagOverrides; the five
 * text options come from one table, so the option list and the checks stay in step, and the genre
 * is handled on its own.
 */
#include "cli/CliTagOptions.h"

#include "tags/core/GenreNames.h"
#include "tags/core/TagRecord.h"

#include <QCommandLineParser>

namespace {

// One text option: its name is both the option's name and the tag field it fills through the
// member pointer; width is the most characters that field takes.
struct TextField {
    const char *name;
    int width;
    std::optional<QByteArray> TagOverrides::*field;
};

const TextField kTextFields[] = {
    {"artist", TagBlock::TextSize, &TagOverrides::artist},
    {"title", TagBlock::TextSize, &TagOverrides::title},
    {"album", TagBlock::TextSize, &TagOverrides::album},
    {"year", TagBlock::YearSize, &TagOverrides::year},
    {"comment", TagBlock::TextSize, &TagOverrides::comment},
};

bool IsLatin1(const QString &text)
{
    // Each UTF-16 unit is checked, so a character outside the Basic Multilingual Plane is refused
    // too, since its surrogates lie above 0xff.
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

std::optional<int> GenreNumber(const QString &value)
{
    bool number = false;
    const int genre = value.toInt(&number);
    // A number never falls back to the names: "300" and "-1" are refused rather than looked up.
    if (number)
        return genre >= 0 && genre <= 255 ? std::optional<int>(genre) : std::nullopt;
    const QStringList &names = GenreNames();
    // A name's position in the list is its number; the first match, in any case, wins.
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(value, Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

} // namespace

QList<QCommandLineOption> TagOptions()
{
    QList<QCommandLineOption> options;
    for (const TextField &field : kTextFields)
        options << QCommandLineOption(QString::fromLatin1(field.name),
                                      QStringLiteral("The tag's %1.").arg(QString::fromLatin1(field.name)),
                                      QStringLiteral("text"));
    options << QCommandLineOption(QStringLiteral("genre"), QStringLiteral("The tag's genre."),
                                  QStringLiteral("name|number"));
    return options;
}

TagOverrides ReadTagOptions(const QCommandLineParser &parser, QString *problem)
{
    TagOverrides tags;
    for (const TextField &field : kTextFields) {
        const QString option = QString::fromLatin1(field.name);
        if (!parser.isSet(option))
            continue;
        const QString value = parser.value(option);
        if (!IsLatin1(value)) {
            *problem = QStringLiteral("--%1: \"%2\" has characters outside Latin-1").arg(option, value);
            // The first problem ends the reading; the empty result looks like no options given, so
            // the caller must go by problem.
            return {};
        }
        // After the Latin-1 check each character is one byte, so this length is the byte length
        // the field must hold.
        if (value.size() > field.width) {
            *problem = QStringLiteral("--%1: \"%2\" is longer than the tag's %3 characters")
                           .arg(option, value)
                           .arg(field.width);
            return {};
        }
        tags.*field.field = value.toLatin1();
    }
    if (parser.isSet(QStringLiteral("genre"))) {
        const QString value = parser.value(QStringLiteral("genre"));
        tags.genre = GenreNumber(value);
        if (!tags.genre) {
            *problem = QStringLiteral("--genre: \"%1\" is neither a genre name nor a number from 0 to 255")
                           .arg(value);
            return {};
        }
    }
    return tags;
}

/*
 * Holds the fixed table of genre names, whose positions are the genre numbers, and looks a number
 * up in it. GenreNames builds the list once, on its first call, as a function-local static, and
 * every later call returns that same list. GenreName goes through GenreNames and gives an empty
 * text for any number outside 0 to GenreCount - 1.
 */
#include "tags/core/GenreNames.h"

const QStringList &GenreNames()
{
    // The order is the numbering: each name's position is the byte stored in a tag. Inserting or
    // removing an entry would shift every later name onto another number and change what existing
    // tags show. Because the list is a function-local static, it is built once, before the first
    // return, and C++ makes that first build safe when threads race to it.
    static const QStringList names = {
        // 0 - 9
        QStringLiteral("Blues"), QStringLiteral("Classic Rock"), QStringLiteral("Country"),
        QStringLiteral("Dance"), QStringLiteral("Disco"), QStringLiteral("Funk"),
        QStringLiteral("Grunge"), QStringLiteral("Hip-Hop"), QStringLiteral("Jazz"),
        QStringLiteral("Metal"),
        // 10 - 19
        QStringLiteral("New Age"), QStringLiteral("Oldies"), QStringLiteral("Other"),
        QStringLiteral("Pop"), QStringLiteral("R&B"), QStringLiteral("Rap"),
        QStringLiteral("Reggae"), QStringLiteral("Rock"), QStringLiteral("Techno"),
        QStringLiteral("Industrial"),
        // 20 - 29
        QStringLiteral("Alternative"), QStringLiteral("Ska"), QStringLiteral("Death Metal"),
        QStringLiteral("Pranks"), QStringLiteral("Soundtrack"), QStringLiteral("Euro-Techno"),
        QStringLiteral("Ambient"), QStringLiteral("Trip-Hop"), QStringLiteral("Vocal"),
        QStringLiteral("Jazz+Funk"),
        // 30 - 39
        QStringLiteral("Fusion"), QStringLiteral("Trance"), QStringLiteral("Classical"),
        QStringLiteral("Instrumental"), QStringLiteral("Acid"), QStringLiteral("House"),
        QStringLiteral("Game"), QStringLiteral("Sound Clip"), QStringLiteral("Gospel"),
        QStringLiteral("Noise"),
        // 40 - 49
        QStringLiteral("AlternRock"), QStringLiteral("Bass"), QStringLiteral("Soul"),
        QStringLiteral("Punk"), QStringLiteral("Space"), QStringLiteral("Meditative"),
        QStringLiteral("Instrumental Pop"), QStringLiteral("Instrumental Rock"),
        QStringLiteral("Ethnic"), QStringLiteral("Gothic"),
        // 50 - 59
        QStringLiteral("Darkwave"), QStringLiteral("Techno-Industrial"),
        QStringLiteral("Electronic"), QStringLiteral("Pop-Folk"), QStringLiteral("Eurodance"),
        QStringLiteral("Dream"), QStringLiteral("Southern Rock"), QStringLiteral("Comedy"),
        QStringLiteral("Cult"), QStringLiteral("Gangsta"),
        // 60 - 69
        QStringLiteral("Top 40"), QStringLiteral("Christian Rap"), QStringLiteral("Pop/Funk"),
        QStringLiteral("Jungle"), QStringLiteral("Native American"), QStringLiteral("Cabaret"),
        QStringLiteral("New Wave"), QStringLiteral("Psychadelic"), QStringLiteral("Rave"),
        QStringLiteral("Showtunes"),
        // 70 - 79
        QStringLiteral("Trailer"), QStringLiteral("Lo-Fi"), QStringLiteral("Tribal"),
        QStringLiteral("Acid Punk"), QStringLiteral("Acid Jazz"), QStringLiteral("Polka"),
        QStringLiteral("Retro"), QStringLiteral("Musical"), QStringLiteral("Rock & Roll"),
        QStringLiteral("Hard Rock"),
        // 80 - 89
        QStringLiteral("Folk"), QStringLiteral("Folk/Rock"), QStringLiteral("National Folk"),
        QStringLiteral("Swing"), QStringLiteral("Bebob"), QStringLiteral("Latin"),
        QStringLiteral("Revival"), QStringLiteral("Celtic"), QStringLiteral("Bluegrass"),
        QStringLiteral("Avantgarde"),
        // 90 - 99
        QStringLiteral("Gothic Rock"), QStringLiteral("Progressive Rock"),
        QStringLiteral("Psychedelic Rock"), QStringLiteral("Symphonic Rock"),
        QStringLiteral("Slow Rock"), QStringLiteral("Big Band"), QStringLiteral("Chorus"),
        QStringLiteral("Easy Listening"), QStringLiteral("Acoustic"), QStringLiteral("Humour"),
        // 100 - 109
        QStringLiteral("Speech"), QStringLiteral("Chanson"), QStringLiteral("Opera"),
        QStringLiteral("Chamber Music"), QStringLiteral("Sonata"), QStringLiteral("Symphony"),
        QStringLiteral("Booty Bass"), QStringLiteral("Primus"), QStringLiteral("Porn Groove"),
        QStringLiteral("Satire"),
        // 110 - 114
        QStringLiteral("Slow Jam"), QStringLiteral("Club"), QStringLiteral("Tango"),
        QStringLiteral("Samba"), QStringLiteral("Folklore"),
    };
    // Checks that the list and GenreCount agree, so a lookup bounded by either one stays inside
    // the other. Q_ASSERT is compiled out in release builds, so only debug builds stop on a
    // mismatch.
    Q_ASSERT(names.size() == GenreCount);
    return names;
}

QString GenreName(int genre)
{
    const QStringList &names = GenreNames();
    // Numbers outside the table give an empty text rather than an out-of-range access:
    // GenreName(114) gives "Folklore", while GenreName(115), GenreName(255) and GenreName(-1) each
    // give an empty text.
    return genre >= 0 && genre < names.size() ? names.at(genre) : QString();
}

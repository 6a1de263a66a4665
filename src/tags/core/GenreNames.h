#pragma once

#include <QStringList>

// The genre names offered by the tag editor; the index is the genre number
// stored in a tag. Numbers 0 to 79 follow the ID3v1 list; from 80 on the
// numbering is this table's own ("Bebob" is 84, "Folklore" 114). A genre byte
// above 114 is valid in a tag but has no name here.
constexpr int GenreCount = 115;

// The 115 names, in genre-number order.
const QStringList &GenreNames();

// The name of a genre number, or an empty text when it has none.
QString GenreName(int genre);

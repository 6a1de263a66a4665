#pragma once

#include <QString>

// The text of the error box of a file whose encoding failed ("Error while
// encoding", a line break, the source path and the reason).
QString EncodeFailureText(const QString &source, const QString &reason);

// The reason given when the encoder program could not be run at all.
QString EncoderNotRunReason(const QString &program, const QString &why);

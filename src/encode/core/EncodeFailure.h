#pragma once

#include <QString>

// Shows the error box of a file whose encoding failed ("Error while encoding",
// a line break, the source path and the reason).
void ReportEncodeFailure(const QString &source, const QString &reason);

// The reason given when the encoder program could not be run at all.
QString EncoderNotRunReason(const QString &program, const QString &why);

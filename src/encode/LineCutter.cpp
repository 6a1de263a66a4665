#include "encode/LineCutter.h"

void LineCutter::feed(const char *data, qsizetype size, QByteArrayList &lines)
{
    qsizetype start = 0;   // first byte of the current line within this read
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n') {
            afterCR_ = false;
            continue;
        }
        if (c == '\n' && afterCR_) {
            // The LF of a CR LF pair ends nothing of its own.
            afterCR_ = false;
            start = i + 1;
            continue;
        }
        const qsizetype room = MaxLineBytes - pending_.size();
        pending_.append(data + start, std::min(room, i - start));
        endLine(lines);
        afterCR_ = c == '\r';
        start = i + 1;
    }
    const qsizetype room = MaxLineBytes - pending_.size();
    if (room > 0)
        pending_.append(data + start, std::min(room, size - start));
}

void LineCutter::endLine(QByteArrayList &lines)
{
    if (!pending_.isEmpty())
        lines.append(pending_);
    pending_.clear();
}

void LineCutter::clear()
{
    pending_.clear();
    afterCR_ = false;
}

#include "encode/core/LineCutter.h"

// Every CR and every LF ends a line. The LF of a CR LF pair thereby ends an
// empty line, which is dropped like every empty line, so the pair counts as
// one line end also when a read ends between its two bytes.
void LineCutter::feed(const char *data, qsizetype size, QByteArrayList &lines)
{
    qsizetype start = 0; // first byte of the current line within this read
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != '\r' && data[i] != '\n')
            continue;
        append(data + start, i - start);
        if (!pending_.isEmpty())
            lines.append(pending_);
        pending_.clear();
        start = i + 1;
    }
    append(data + start, size - start);
}

void LineCutter::append(const char *data, qsizetype size)
{
    const qsizetype room = MaxLineBytes - pending_.size();
    if (room > 0 && size > 0)
        pending_.append(data, std::min(room, size));
}

void LineCutter::clear()
{
    pending_.clear();
}

/*
 * Reverses the list index into engine priority, so index 1 ("High") gives 3.
 */
#include "decode/core/DecoderPriority.h"

int DecoderPriority(int priorityIndex)
{
    if (priorityIndex < 0 || priorityIndex > 4)
        return 2;
    return 4 - priorityIndex;
}
